/*
 * Turns a PROPFIND answer into entries, matching elements by local name. ParseDavListing decodes
 * the asked folder path and each href, takes what follows the folder as the entry's name, then
 * fills in properties from the propstat blocks with status 200. One bad href fails the whole
 * listing, and the entries read before it stay in the output.
 */
#include "platform/cloud/DavListing.h"

#include "platform/cloud/WebDavClient.h"

#include <pugixml.hpp>

#include <cstring>

namespace {

// The local part of an element name, whatever prefix the server chose.
const char* localName(const pugi::xml_node& n)
{
    const char* name = n.name();
    const char* colon = strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// Gives an empty node when nothing matches. pugixml allows lookups and text() on an empty node, so
// callers chain calls without checking each step.
pugi::xml_node child(const pugi::xml_node& parent, const char* local)
{
    for (pugi::xml_node c : parent.children())
        if (strcmp(localName(c), local) == 0)
            return c;
    return pugi::xml_node();
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path part of an href that may be a whole URL.
std::string pathOf(std::string href)
{
    // The search for the path starts behind "://", so the slash it finds is the one ending the
    // host. A URL with no path gives "/".
    const size_t scheme = href.find("://");
    if (scheme != std::string::npos) {
        const size_t slash = href.find('/', scheme + 3);
        href = slash == std::string::npos ? "/" : href.substr(slash);
    }
    return href;
}

} // namespace

bool PercentDecode(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A digit past the end of the text counts as -1, so a cut-off "%4" fails like "%4x". "%2F"
        // gives 2 * 16 + 15 = 47, a slash.
        const int hi = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (hi < 0 || lo < 0)
            return false;
        out += char(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool ParseDavListing(const std::string& body, const std::string& folderPath, std::vector<DavEntry>& entries)
{
    entries.clear();
    pugi::xml_document doc;
    if (!doc.load_buffer(body.data(), body.size()))
        return false;
    pugi::xml_node root = doc.document_element();
    if (strcmp(localName(root), "multistatus") != 0)
        return false;
    std::string folder;
    if (!PercentDecode(folderPath, folder))
        return false;
    for (pugi::xml_node response : root.children()) {
        if (strcmp(localName(response), "response") != 0)
            continue;
        const pugi::xml_node href = child(response, "href");
        if (!href)
            return false;
        std::string path;
        if (!PercentDecode(pathOf(href.text().get()), path))
            return false;
        DavEntry e;
        // The folder's own entry may come without the trailing slash; either way its name stays
        // empty.
        const bool isFolderItself = path == folder || path + "/" == folder;
        if (!isFolderItself) {
            if (path.compare(0, folder.size(), folder) != 0)
                return false;
            e.name = path.substr(folder.size());
            if (!e.name.empty() && e.name.back() == '/')
                e.name.pop_back();
            // Directly inside: the name is the href's last segment. A slash
            // spelt out in the href puts the entry in a sub-folder; an
            // escaped one is a name, which the caller judges.
            std::string raw = pathOf(href.text().get()), lastSegment;
            if (!raw.empty() && raw.back() == '/')
                raw.pop_back();
            // In folder "/d/", "/d/a/b" has the name "a/b" but the last segment "b", so it is
            // refused. "/d/a%2Fb" gives "a/b" both ways and passes.
            if (!PercentDecode(raw.substr(raw.rfind('/') + 1), lastSegment) || lastSegment != e.name)
                return false;
        }
        for (pugi::xml_node propstat : response.children()) {
            if (strcmp(localName(propstat), "propstat") != 0)
                continue;
            const std::string status = child(propstat, "status").text().get();
            // A server reports properties it lacks in a propstat of another status, such as 404;
            // reading those would overwrite found values with empty ones.
            if (status.find(" 200") == std::string::npos)
                continue;
            const pugi::xml_node prop = child(propstat, "prop");
            if (const pugi::xml_node type = child(prop, "resourcetype"))
                e.collection = static_cast<bool>(child(type, "collection"));
            if (const pugi::xml_node etag = child(prop, "getetag"))
                e.etag = WebDavClient::CleanHeaderValue(etag.text().get());
            // An empty length element gives -1, the same as a missing one.
            if (const pugi::xml_node length = child(prop, "getcontentlength"))
                e.length = length.text().as_llong(-1);
        }
        entries.push_back(e);
    }
    return true;
}
