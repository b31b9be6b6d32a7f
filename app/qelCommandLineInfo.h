#pragma once

// The command line as the class library reads it (file name, shell command,
// the Embedding and Automation switches), with every parameter also kept in
// order, so that the launcher parameters can be read by position.

#include "platform/text/CString.h"

#include <vector>

class CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FileNothing };

    virtual ~CCommandLineInfo() = default;
    // `param` comes without the leading "/" or "-" of a flag.
    virtual void ParseParam(const char* param, BOOL flag, BOOL last);

    CString m_strFileName;
    int m_nShellCommand = FileNew;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
};

class CMyAppCommandLineInfo : public CCommandLineInfo {
public:
    void ParseParam(const char* param, BOOL flag, BOOL last) override;
    // A copy of parameter n, empty when n is out of range.
    CString GetParam(int n) const;
    int GetParamCount() const { return int(m_params.size()); }

private:
    std::vector<CString> m_params;
};

// Hands each argument (program name excluded) to ParseParam. "-" starts a
// flag; so does "/" when no other "/" follows, as a path always has one.
void ParseCommandLine(const std::vector<CString>& args, CCommandLineInfo& info);
