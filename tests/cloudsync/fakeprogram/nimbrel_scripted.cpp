// nimbrel with the scripted component: NIMBREL_SCRIPT names its script,
// NIMBREL_CALLS the file every call is appended to.
#include "cloudsync/CNimbrelApp.h"
#include "standin/ScriptedSynchronizer.h"
#include "cloudsync/SynchronizerMaker.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const char* script = std::getenv("NIMBREL_SCRIPT");
    const char* calls = std::getenv("NIMBREL_CALLS");
    SetSynchronizerMaker([script, calls]() -> std::shared_ptr<ISynchronizer> {
        auto fake = std::make_shared<ScriptedSynchronizer>();
        std::string error;
        if (script && *script && !fake->LoadScript(script, &error)) {
            std::fprintf(stderr, "nimbrel_scripted: %s\n", error.c_str());
            return nullptr;
        }
        if (calls && *calls)
            fake->SetCallRecordFile(calls);
        return fake;
    });
    return NimbrelMain(argc, argv);
}
