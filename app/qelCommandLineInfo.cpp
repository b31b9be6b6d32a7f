/*
 * Sorts command line arguments into flags and plain parameters and records what they ask for.
 * ParseCommandLine decides the kind of each argument and calls the virtual ParseParam, so the
 * derived class can store every parameter before the base class interprets it.
 */
#include "app/qelCommandLineInfo.h"

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL last)
{
    CString p = param ? param : "";
    if (flag) {
        // Flag names are compared without regard to case, and a flag that is not known here
        // changes nothing.
        if (p.CompareNoCase("Embedding") == 0)
            m_bRunEmbedded = TRUE;
        else if (p.CompareNoCase("Automation") == 0)
            m_bRunAutomated = TRUE;
        return;
    }
    // Only the first plain parameter becomes the file name. A shell command already set to
    // something other than FileNew is kept.
    if (m_strFileName.IsEmpty()) {
        m_strFileName = p;
        if (m_nShellCommand == FileNew)
            m_nShellCommand = FileOpen;
    }
}

void CMyAppCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL last)
{
    // Flags are stored too, without their leading sign, so they take up a position that GetParam
    // counts.
    m_params.emplace_back(param ? param : "");
    CCommandLineInfo::ParseParam(param, flag, last);
}

CString CMyAppCommandLineInfo::GetParam(int n) const
{
    if (n < 0 || n >= int(m_params.size()))
        return CString();
    return m_params[size_t(n)];
}

void ParseCommandLine(const std::vector<CString>& args, CCommandLineInfo& info)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const CString& a = args[i];
        const BOOL last = i + 1 == args.size();
        const bool dash = a.GetLength() > 0 && a[0] == '-';
        // "/Automation" is a flag, while "/home/plan" has a second slash and is passed on whole as
        // a parameter.
        const bool slash = a.GetLength() > 0 && a[0] == '/' && a.Find('/', 1) < 0;
        if (dash || slash)
            info.ParseParam(a.Mid(1), TRUE, last);
        else
            info.ParseParam(a, FALSE, last);
    }
}
