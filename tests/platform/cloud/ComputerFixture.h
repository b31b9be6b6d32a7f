/*
 * Lets a test play several computers that share one WebDAV server, each with a real synchronizer
 * working on real files. Save and Delete change the disk first and then tell the synchronizer,
 * while Login and Synchronize start a request and block until the sink has its answer. The sink
 * hands out answers in order of arrival, so each accepted request needs its own wait or later
 * calls get the wrong result. A FreshComputerRoot has to be made before the first Computer, which
 * takes its root folder when constructed.
 */
#pragma once

// One computer of a group: its own folders, state file and component.

#include "DavTestSupport.h"

#include "platform/cloud/WebDavSynchronizer.h"
#include "platform/system/KnownFolders.h"

#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A data root of the test's own, so that its computers start with empty
// folders and state files whatever ran before; the old root comes back after.
class FreshComputerRoot {
public:
    FreshComputerRoot()
    {
        const char* old = getenv("BRINKELT_ROOT");
        // Copied at once, because setenv may invalidate the pointer that getenv returned.
        m_old = old ? old : "";
        setenv("BRINKELT_ROOT", m_dir.path().toLocal8Bit().constData(), 1);
    }
    ~FreshComputerRoot() { setenv("BRINKELT_ROOT", m_old.c_str(), 1); }

private:
    QTemporaryDir m_dir;
    std::string m_old;
};

struct FileResult {
    std::string name;
    int state;
    HRESULT result;
    int conflict;
};

class Computer {
public:
    Computer(const std::string& name, const std::string& url, WebDavConfig config = {})
    {
        m_root = BrinkeltDataRoot().str() + "/" + name;
        std::filesystem::create_directories(m_root);
        // The url and state file given here replace those in config; its other settings are kept.
        // A second Computer of the same name under the same root gets the same folders and state
        // file.
        config.dav.baseUrl = url;
        config.stateFile = m_root + "/state.db";
        m_sync = std::make_unique<WebDavSynchronizer>(config);
        EXPECT_EQ(m_sync->AdviseSink(m_sink), S_OK);
        EXPECT_EQ(m_sync->OpenFolder(1, CStringW::FromUtf8(folder(1))), S_OK);
        EXPECT_EQ(m_sync->OpenFolder(2, CStringW::FromUtf8(folder(2))), S_OK);
    }
    ~Computer()
    {
        m_sync->UnadviseSink(m_sink);
    }

    WebDavSynchronizer& sync() { return *m_sync; }
    std::string stateFile() const { return m_root + "/state.db"; }
    WaitingSink& sink() { return *m_sink; }
    std::string folder(int type) const { return m_root + (type == 1 ? "/間取り図" : "/表示ルール"); }
    std::string path(int type, const std::string& name) const
    {
        // Type 1 keeps each item in a folder of its own, so "A" becomes A/A.rpz; type 2 files lie
        // directly in their folder.
        return type == 1 ? folder(1) + "/" + name + "/" + name + ".rpz" : folder(2) + "/" + name;
    }

    HRESULT Login(const std::string& id, const std::string& password)
    {
        const HRESULT r = m_sync->Login(CStringW::FromUtf8(id), CStringW::FromUtf8(password));
        // A refused request returns its code at once, since waiting for an answer to it could last
        // until the sink's timeout.
        return r != S_OK ? r : m_sink->Next();
    }

    HRESULT Synchronize(int type, std::vector<FileResult>* files = nullptr)
    {
        const HRESULT r = m_sync->Synchronize(type);
        if (r != S_OK)
            return r;
        std::shared_ptr<ISyncFileList> list;
        const HRESULT hr = m_sink->Next(&list);
        // Without a list the caller's vector is left as it was, so old entries may remain; check
        // the returned code first.
        if (files && list) {
            files->clear();
            int count = 0;
            list->GetCount(&count);
            for (int i = 0; i < count; ++i) {
                FileResult f {};
                CStringW n;
                int revision = 0;
                list->GetFileName(i, &n);
                list->GetFileState(i, &f.state);
                list->GetLastResult(i, &f.result);
                list->GetConflict(i, &f.conflict, &revision);
                f.name = n.ToUtf8();
                files->push_back(f);
            }
        }
        return hr;
    }

    // Writes the file and tells the component, as the main program does.
    void Save(int type, const std::string& name, const std::string& content)
    {
        std::filesystem::create_directories(std::filesystem::path(path(type, name)).parent_path());
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before SaveFile is called.
        std::ofstream(path(type, name), std::ios::binary) << content;
        EXPECT_EQ(m_sync->SaveFile(type, CStringW::FromUtf8(name)), S_OK);
    }

    void Delete(int type, const std::string& name)
    {
        std::filesystem::remove(path(type, name));
        EXPECT_EQ(m_sync->DeleteFile(type, CStringW::FromUtf8(name)), S_OK);
    }

    std::string Read(int type, const std::string& name) const
    {
        std::ifstream in(path(type, name), std::ios::binary);
        // The marker tells a missing file from an empty one, which reads as "".
        if (!in)
            return "<none>";
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string m_root;
    std::shared_ptr<WaitingSink> m_sink = std::make_shared<WaitingSink>();
    // Declared after m_sink and so destroyed before it.
    std::unique_ptr<WebDavSynchronizer> m_sync;
};
