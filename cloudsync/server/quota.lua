-- The kit's size limit per group: a write that would take a group's folder
-- past the bytes in quota.d/<group> is refused with 507 before mod_dav
-- stores anything. Groups without such a file have no limit.
local serverdir = "@SERVERDIR@"
local datadir = serverdir .. "/data/"

local function folder_size(r, path)
    local total = 0
    local entries = r:get_direntries(path)
    if not entries then
        return 0
    end
    for _, name in ipairs(entries) do
        if name ~= "." and name ~= ".." then
            local full = path .. "/" .. name
            local info = r:stat(full)
            if info then
                if info.filetype == 2 then
                    total = total + folder_size(r, full)
                else
                    total = total + info.size
                end
            end
        end
    end
    return total
end

local function quota_of(group)
    local f = io.open(serverdir .. "/quota.d/" .. group, "r")
    if not f then
        return nil
    end
    local n = tonumber(f:read("l") or "")
    f:close()
    return n
end

function check_quota(r)
    local method = r.method
    if method ~= "PUT" and method ~= "COPY" and method ~= "MKCOL" then
        return apache2.DECLINED
    end
    local filename = r.filename or ""
    if filename:sub(1, #datadir) ~= datadir then
        return apache2.DECLINED
    end
    local group = filename:sub(#datadir + 1):match("^[^/]+")
    if not group then
        return apache2.DECLINED
    end
    local quota = quota_of(group)
    if not quota then
        return apache2.DECLINED
    end
    local used = folder_size(r, datadir .. group)
    local adding = 0
    if method == "PUT" then
        adding = tonumber(r.headers_in["Content-Length"] or "") or 0
        local old = r:stat(filename)
        if old and old.filetype == 1 then
            used = used - old.size
        end
    end
    if used + adding > quota or (method ~= "PUT" and used >= quota) then
        return 507
    end
    return apache2.DECLINED
end
