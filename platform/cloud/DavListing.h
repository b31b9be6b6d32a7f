#pragma once

// A PROPFIND answer (multistatus) read into its entries.

#include <string>
#include <vector>

struct DavEntry {
    std::string name;      // last path segment, percent-decoded; empty for the folder itself
    std::string etag;
    long long length = -1;
    bool collection = false;
};

// False for a body that is not a multistatus we can read, or whose entries
// do not lie directly inside `folderPath` (the percent-encoded path that
// was asked, with a trailing '/').
bool ParseDavListing(const std::string& body, const std::string& folderPath, std::vector<DavEntry>& entries);

// Percent-decoding; false for a broken escape.
bool PercentDecode(const std::string& text, std::string& out);
