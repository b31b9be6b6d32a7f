// nimbrel, the cloud-share program the main program starts.
#include "cloudsync/CNimbrelApp.h"
#include "cloudsync/NimbrelSettings.h"
#include "cloudsync/SynchronizerMaker.h"
#include "platform/cloud/WebDavSynchronizer.h"
#include "platform/system/FileSystem.h"

int main(int argc, char** argv)
{
    // The lambda is only stored here; the settings are read each time CreateSynchronizer runs it.
    SetSynchronizerMaker([]() -> std::shared_ptr<ISynchronizer> {
        const CloudServerSettings server = ReadCloudServerSettings();
        WebDavConfig config;
        config.dav.baseUrl = server.serverUrl.ToUtf8();
        config.dav.caFile = server.caFile.ToUtf8();
        // Zero or a negative limit keeps the value WebDavConfig starts with.
        if (server.maxFileBytes > 0)
            config.maxFileBytes = server.maxFileBytes;
        if (server.maxFetchBytes > 0)
            config.maxFetchBytes = server.maxFetchBytes;
        CreateFolderTree(GetUserFolder().ToCString());
        config.stateFile = GetSyncStatePath().ToUtf8();
        return std::make_shared<WebDavSynchronizer>(config);
    });
    // The maker has to be installed before this call, since CreateSynchronizer returns nullptr
    // without one.
    return NimbrelMain(argc, argv);
}
