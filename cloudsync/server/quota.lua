-- The kit's checks inside Apache, run before mod_dav stores anything.
--
-- Size limit per group: a write that would take a group's folder past the
-- bytes in quota.d/<group> is refused with 507. Groups without such a file
-- have no limit. Every entry counts as the blocks it takes, at least one
-- (a folder or an empty file takes a block and an inode all the same), so
-- many small entries cannot fill the disk past the limit either.
--
-- What a group's folder holds is kept as a running total (run/ledger/
-- <group>/total) beside one small file per entry with what the total counts
-- for it. A write looks at its own entry only: before, to decide; after, to
-- bring the entry's count and the total to what is on the disk now, so
-- writes to one file that overlap cannot make the total drift. The folder
-- is walked once, when its total is missing. The writes of one group are
-- checked one at a time (a lock folder), and a PUT let through keeps its
-- length reserved until it ends, so bodies still on their way count for the
-- next check. A PUT without a length cannot be checked and is refused with
-- 411.
--
-- nimbrel sets no properties, takes no locks, copies and moves nothing on
-- the server and deletes no folders: PROPPATCH, LOCK, COPY, MOVE and a
-- DELETE of a folder, which would change many entries at once or store data
-- no count sees (the locks of all groups share one database), are refused
-- for every group.
--
-- A missing group id costs what a wrong password of an existing one costs (a
-- bcrypt of the kit's cost), so answer times tell no ids apart; a good
-- password is remembered for a minute while the password file stays as it
-- was, so it costs that check once.
local serverdir = "@SERVERDIR@"
local datadir = serverdir .. "/data/"
local rundir = serverdir .. "/run/"
local password_file = serverdir .. "/htpasswd"
-- A lock or a reservation older than this was left by a worker that died.
local lock_stale_seconds = 30
local reservation_stale_seconds = 24 * 3600
-- What the disk gives an entry at the least.
local block = 4096

local function charge_of(info)
    if not info then
        return 0
    end
    if info.filetype == 2 then
        return block
    end
    return math.max(1, math.ceil(info.size / block)) * block
end

local function bytes_charge(bytes)
    return math.max(1, math.ceil(bytes / block)) * block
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

-- The running total of a group and the count of each entry in it.
local function ledger_dir(group)
    return rundir .. "ledger/" .. group .. "/"
end

local function read_number(path)
    local f = io.open(path, "r")
    if not f then
        return nil
    end
    local n = tonumber(f:read("l") or "")
    f:close()
    return n
end

-- Written whole through a temporary file: a worker that dies half way
-- leaves the old value.
local function write_number(path, n)
    local temp = path .. ".new"
    local f = io.open(temp, "w")
    if not f then
        return false
    end
    local ok = f:write(string.format("%.0f\n", n)) and f:close()
    return ok and os.rename(temp, path)
end

-- The entry a request names, as the walk names it: no closing slash.
local function entry_path(r)
    return ((r.filename or ""):gsub("/+$", ""))
end

local function entry_file(r, group, path)
    return ledger_dir(group) .. "e-" .. r:sha1(path)
end

-- Walks the group's folder once: every entry's count and the total.
local function count_folder(r, group, path, total)
    for _, name in ipairs(r:get_direntries(path) or {}) do
        if name ~= "." and name ~= ".." then
            local full = path .. "/" .. name
            local info = r:stat(full)
            if info then
                local charge = charge_of(info)
                write_number(entry_file(r, group, full), charge)
                total = total + charge
                if info.filetype == 2 then
                    total = count_folder(r, group, full, total)
                end
            end
        end
    end
    return total
end

-- The group's total, counted from the disk when there is none yet.
local function total_of(r, group)
    local path = ledger_dir(group) .. "total"
    local total = read_number(path)
    if total then
        return total
    end
    r:mkrdir(ledger_dir(group))
    total = count_folder(r, group, datadir .. group, 0)
    write_number(path, total)
    return total
end

-- Brings an entry's count, and the total with it, to what the disk holds
-- now. Called under the group's lock.
local function settle_entry(r, group, path)
    local total = total_of(r, group)
    local file = entry_file(r, group, path)
    local counted = read_number(file) or 0
    local charge = charge_of(r:stat(path))
    if charge == counted then
        return
    end
    if charge > 0 then
        write_number(file, charge)
    else
        os.remove(file)
    end
    write_number(ledger_dir(group) .. "total", total - counted + charge)
end

-- The user and password of a Basic Authorization header, read as Apache's
-- mod_auth_basic reads them: the scheme is the word before the first blank,
-- the decoded text ends at a NUL, the user is what comes before its first
-- colon (all of it without one) and the password what follows (empty
-- without one).
local function basic_credentials(r, auth)
    if not auth then
        return nil
    end
    local blank = auth:find(" ", 1, true)
    local scheme = blank and auth:sub(1, blank - 1) or auth
    if scheme:lower() ~= "basic" then
        return nil
    end
    local encoded = blank and auth:sub(blank + 1):match("^%s*(.-)$") or ""
    local decoded = r:base64_decode(encoded) or ""
    local nul = decoded:find("\0", 1, true)
    if nul then
        decoded = decoded:sub(1, nul - 1)
    end
    local colon = decoded:find(":", 1, true)
    if not colon then
        return decoded, ""
    end
    return decoded:sub(1, colon - 1), decoded:sub(colon + 1)
end

-- A good password is remembered for a minute by each worker process, so
-- the requests of a run do not each cost a bcrypt check. What is kept is a
-- digest of the header and of the password file's state under a secret of
-- the process, never the password: a new password or a removed group
-- changes the file, and what was remembered opens nothing from the next
-- request on, on every connection.
local remember_seconds = 60

-- The password file as a request found it before Apache read it.
local function password_file_state(r)
    local info = r:stat(password_file)
    if not info then
        return "none"
    end
    return string.format("%.0f:%.0f:%.0f", info.mtime or 0, info.ctime or 0, info.size or 0)
end

local function login_key(r, auth, state)
    local secret = r:ivm_get("nimbrel-secret")
    if not secret then
        secret = r:sha1(tostring(r:clock()) .. tostring(r.log_id) .. tostring({}) .. tostring(math.random()))
        r:ivm_set("nimbrel-secret", secret)
    end
    return "nimbrel-login:" .. r:sha1(secret .. "\n" .. state .. "\n" .. auth)
end

function remembered_login(r)
    local auth = r.headers_in["Authorization"]
    local user = basic_credentials(r, auth)
    if not user then
        return apache2.DECLINED
    end
    local state = password_file_state(r)
    r.notes["nimbrel-password-file"] = state
    local since = r:ivm_get(login_key(r, auth, state))
    local age = since and now_seconds(r) - since
    if age and age >= 0 and age < remember_seconds then
        r.user = user
        r.ap_auth_type = "Basic"
        r.notes["nimbrel-remembered"] = "1"
        return apache2.OK
    end
    return apache2.DECLINED
end

-- A request let through by a bcrypt check, under the password file as it
-- was before the check read it.
local function remember_login(r)
    local auth = r.headers_in["Authorization"]
    local state = r.notes["nimbrel-password-file"]
    if r.is_initial_req and r.user and state and not r.notes["nimbrel-remembered"]
        and basic_credentials(r, auth) == r.user then
        r:ivm_set(login_key(r, auth, state), now_seconds(r))
    end
end

function check_quota(r)
    remember_login(r)
    local method = r.method
    if method == "PROPPATCH" or method == "LOCK" or method == "UNLOCK" or method == "COPY" or method == "MOVE" then
        return 403
    end
    if method ~= "PUT" and method ~= "MKCOL" and method ~= "DELETE" then
        return apache2.DECLINED
    end
    local filename = entry_path(r)
    if filename:sub(1, #datadir) ~= datadir then
        return apache2.DECLINED
    end
    local group = filename:sub(#datadir + 1):match("^[^/]+")
    if not group then
        return apache2.DECLINED
    end
    local target = r:stat(filename)
    if method == "DELETE" and target and target.filetype == 2 then
        return 403
    end
    local quota = quota_of(group)
    if not quota then
        return apache2.DECLINED
    end
    if method == "DELETE" then
        -- Counted off once it is gone, when the request ends.
        r.notes["nimbrel-group"] = group
        return apache2.DECLINED
    end
    local adding = block
    if method == "PUT" then
        local length = tonumber(r.headers_in["Content-Length"] or "")
        if not length or r.headers_in["Transfer-Encoding"] then
            return 411
        end
        adding = bytes_charge(length)
    end
    local lock = take_lock(r, group)
    if not lock then
        return 503
    end
    local used = total_of(r, group) + reserved(r, group)
    -- A file replaced gives back what it counts for.
    if method == "PUT" and target and target.filetype == 1 then
        used = used - (read_number(entry_file(r, group, filename)) or 0)
    end
    local refused = used + adding > quota
    if not refused and not reserve(r, group, adding) then
        refused = true
    end
    r:rmdir(lock)
    if refused then
        return 507
    end
    r.notes["nimbrel-group"] = group
    return apache2.DECLINED
end

-- At the end of every request: the entry it wrote is counted as it is now,
-- then its reservation goes.
function release_reservation(r)
    local group = r.notes["nimbrel-group"]
    local lock = group and take_lock(r, group)
    if group then
        settle_entry(r, group, entry_path(r))
    end
    local path = r.notes["nimbrel-reservation"]
    if path then
        os.remove(path)
    end
    if lock then
        r:rmdir(lock)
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
