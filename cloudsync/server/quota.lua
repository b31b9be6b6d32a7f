-- The kit's checks inside Apache, run before mod_dav stores anything.
--
-- Size limit per group: a write that would take a group's folder past the
-- bytes in quota.d/<group> is refused with 507. Groups without such a file
-- have no limit. The writes of one group are checked one at a time (a lock
-- folder), and a PUT let through keeps its length reserved until it ends,
-- so bodies still on their way count for the next check. A PUT without a
-- length cannot be checked and is refused with 411.
--
-- nimbrel sets no properties and takes no locks: PROPPATCH and LOCK, whose
-- data no size check sees (the locks of all groups share one database), are
-- refused for every group.
--
-- A missing group id costs what a wrong password of an existing one costs (a
-- bcrypt of the kit's cost), so answer times tell no ids apart; a good
-- password is remembered for a minute, so it costs that check once.
local serverdir = "@SERVERDIR@"
local datadir = serverdir .. "/data/"
local rundir = serverdir .. "/run/"
-- A lock or a reservation older than this was left by a worker that died.
local lock_stale_seconds = 30
local reservation_stale_seconds = 24 * 3600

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

local function now_seconds(r)
    return r:clock() / 1000000
end

local function age_of(r, path)
    local info = r:stat(path)
    if not info then
        return nil
    end
    return now_seconds(r) - info.mtime / 1000000
end

local function take_lock(r, group)
    local path = rundir .. "quota-lock-" .. group
    for _ = 1, 1000 do
        if r:mkdir(path) then
            return path
        end
        local age = age_of(r, path)
        if age and age > lock_stale_seconds then
            r:rmdir(path)
        else
            r:usleep(5000)
        end
    end
    return nil
end

-- Lengths of the PUTs let through and still under way: one file each,
-- named <request id>-<bytes>.
local function reserved(r, group)
    local folder = rundir .. "quota/" .. group
    local total = 0
    for _, name in ipairs(r:get_direntries(folder) or {}) do
        local bytes = tonumber(name:match("%-(%d+)$") or "")
        if bytes then
            local full = folder .. "/" .. name
            local age = age_of(r, full)
            if age and age > reservation_stale_seconds then
                os.remove(full)
            else
                total = total + bytes
            end
        end
    end
    return total
end

local function reserve(r, group, bytes)
    local folder = rundir .. "quota/" .. group
    r:mkrdir(folder)
    local path = folder .. "/" .. (r.log_id or tostring(r:clock())):gsub("[^%w]", "_") .. "-" .. bytes
    local f = io.open(path, "w")
    if not f then
        return false
    end
    f:close()
    r.notes["nimbrel-reservation"] = path
    return true
end

-- The size a COPY adds: its source, a file or a whole folder.
local function source_size(r)
    local info = r:stat(r.filename)
    if not info then
        return 0
    end
    if info.filetype == 2 then
        return folder_size(r, r.filename)
    end
    return info.size
end

-- The user of a Basic Authorization header, with its password.
local function basic_credentials(r, auth)
    local encoded = auth and auth:match("^%s*[Bb][Aa][Ss][Ii][Cc]%s+(%S+)")
    if not encoded then
        return nil
    end
    return (r:base64_decode(encoded) or ""):match("^([^:]*):(.*)$")
end

-- A good password is remembered for a minute by each worker process, so
-- the requests of a run do not each cost a bcrypt check. What is kept is a
-- digest of the header under a secret of the process, never the password.
-- A reload starts new workers, which know no password yet.
local remember_seconds = 60

local function login_key(r, auth)
    local secret = r:ivm_get("nimbrel-secret")
    if not secret then
        secret = r:sha1(tostring(r:clock()) .. tostring(r.log_id) .. tostring({}) .. tostring(math.random()))
        r:ivm_set("nimbrel-secret", secret)
    end
    return "nimbrel-login:" .. r:sha1(secret .. auth)
end

function remembered_login(r)
    local auth = r.headers_in["Authorization"]
    local user = basic_credentials(r, auth)
    if not user then
        return apache2.DECLINED
    end
    local since = r:ivm_get(login_key(r, auth))
    local age = since and now_seconds(r) - since
    if age and age >= 0 and age < remember_seconds then
        r.user = user
        r.ap_auth_type = "Basic"
        r.notes["nimbrel-remembered"] = "1"
        return apache2.OK
    end
    return apache2.DECLINED
end

-- A request let through by a bcrypt check.
local function remember_login(r)
    local auth = r.headers_in["Authorization"]
    if r.is_initial_req and r.user and not r.notes["nimbrel-remembered"] and basic_credentials(r, auth) == r.user then
        r:ivm_set(login_key(r, auth), now_seconds(r))
    end
end

function check_quota(r)
    remember_login(r)
    local method = r.method
    if method == "PROPPATCH" or method == "LOCK" or method == "UNLOCK" then
        return 403
    end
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
    local adding = 0
    if method == "PUT" then
        adding = tonumber(r.headers_in["Content-Length"] or "")
        if not adding or r.headers_in["Transfer-Encoding"] then
            return 411
        end
    elseif method == "COPY" then
        adding = source_size(r)
    end
    local lock = take_lock(r, group)
    if not lock then
        return 503
    end
    local used = folder_size(r, datadir .. group) + reserved(r, group)
    if method == "PUT" then
        local old = r:stat(filename)
        if old and old.filetype == 1 then
            used = used - old.size
        end
    end
    local refused = used + adding > quota or (method == "MKCOL" and used >= quota)
    if not refused and adding > 0 and not reserve(r, group, adding) then
        refused = true
    end
    r:rmdir(lock)
    if refused then
        return 507
    end
    return apache2.DECLINED
end

-- At the end of every request: its reservation goes, the file is stored.
function release_reservation(r)
    local path = r.notes["nimbrel-reservation"]
    if path then
        os.remove(path)
    end
    return apache2.DECLINED
end

local function known_group(group)
    local f = io.open(serverdir .. "/htpasswd", "r")
    if not f then
        return false
    end
    for line in f:lines() do
        if line:sub(1, #group + 1) == group .. ":" then
            f:close()
            return true
        end
    end
    f:close()
    return false
end

function equal_work(r)
    local user, password = basic_credentials(r, r.headers_in["Authorization"])
    if user and not known_group(user) then
        r:htpassword(password, 2, 10)
    end
    return apache2.DECLINED
end
