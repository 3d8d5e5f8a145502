/*
 * Mirrors a remote folder, described by a manifest of path, size and hash, into a local one.
 * perform runs eight steps in order on the main thread, which does the network polling, while
 * parsing, hashing and disk work go to one worker through task_. The manifest, the local files and
 * the local manifest are compared into exist_list_ and download_list_, and downloads pass through
 * write_batch_ into a staging folder before being renamed into place. The first failure stays in
 * result_ and keeps later steps from starting. Shared lists need no lock because only one side
 * touches them at a time.
 */
#include "assets/QzSync.h"

#include "foundation/Log.h"
#include "platform/crypto/Crypto.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <ios>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Modules {

namespace fs = std::filesystem;
namespace http = Platform::Http;
using Common::Log;
using Platform::Engine::NextFrame;
using Platform::Engine::Routine;

namespace {

constexpr std::size_t HashChunkBytes = 1 << 20;  // bounds the memory a hash of a large file needs
// Received bytes held for the worker before the next request waits: bounds memory when the disk
// is slower than the network, and still lets a run of small files run ahead of their writes.
constexpr std::uint64_t MaxHeldBytes = 64ull << 20;
// Staging files a batch keeps open at once (written all, then flushed).
constexpr std::size_t StagingFilesOpen = 64;

// The range from tab to carriage return also covers line feed, vertical tab and form feed,
// whatever the locale.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Decimal digits with white space around them and an optional leading plus sign.
bool ParseUInt32(std::string_view text, std::uint32_t& value) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    // Comes after the trimming, so "+5" is read as 5 while "+ 5" is refused at the space. A lone
    // "+" fails the empty test below.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
        // "4294967295" passes and "4294967296" is refused.
        if (v > 0xFFFFFFFFull) return false;
    }
    value = static_cast<std::uint32_t>(v);
    return true;
}

// Every state other than the three waiting ones counts as ended, failures and aborts included, so
// callers must still look at the outcome.
bool Ended(const http::HttpRequest& request) {
    const auto s = request.State();
    return s != http::RequestState::Initial && s != http::RequestState::Queued && s != http::RequestState::Processing;
}

// The hash a download must have: a manifest written with CR LF carries the CR in its hash text.
std::string_view ExpectedContentHash(std::string_view listed) {
    if (!listed.empty() && listed.back() == '\r') listed.remove_suffix(1);
    return listed;
}

// The length comes before the content, so it must be known before hashing starts. For 3 bytes the
// prefix is "blob 3" and a zero byte.
std::string BlobPrefix(std::uint64_t length) {
    std::string prefix = "blob " + std::to_string(length);
    prefix.push_back('\0');
    return prefix;
}

// Characters a URI may not hold as they are; "%" stays so an address given escaped stays valid.
std::string EscapeUriString(std::string_view uri) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    static constexpr std::string_view NotAllowed = " \"<>\\^`{|}";
    std::string out;
    out.reserve(uri.size());
    for (const char ch : uri) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes outside printable ASCII are escaped one at a time: the two UTF-8 bytes C3 A9
        // become "%C3%A9". Slashes, "?" and ":" pass through, since this takes a whole address.
        if (c < 0x21 || c >= 0x7F || NotAllowed.find(ch) != std::string_view::npos) {
            out.push_back('%');
            out.push_back(Hex[c >> 4]);
            out.push_back(Hex[c & 15]);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

// Call this straight after the failed system call, before anything else can change errno.
// AsyncTask::thread_func turns the exception into ErrorIO.
[[noreturn]] void ThrowErrno(const char* what, const fs::path& path) {
    throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

// Sole owner of a file descriptor, with -1 for none. Moving leaves the source at -1, so a
// descriptor is closed once.
class Fd {
public:
    explicit Fd(int fd = -1) : _fd(fd) {}
    ~Fd() {
        // An error here goes unreported, since a destructor must not throw. Writers that need to
        // know call Close first.
        if (_fd >= 0) ::close(_fd);
    }
    Fd(Fd&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            if (_fd >= 0) ::close(_fd);
            _fd = std::exchange(other._fd, -1);
        }
        return *this;
    }
    int get() const { return _fd; }
    // A close can report a write that failed late.
    void Close(const fs::path& path) {
        // Given up before the close, so the destructor does not close the same number again when
        // this throws.
        const int fd = std::exchange(_fd, -1);
        if (fd >= 0 && ::close(fd) != 0) ThrowErrno("close", path);
    }

private:
    int _fd;
};

void WriteAll(int fd, std::string_view bytes, const fs::path& path) {
    while (!bytes.empty()) {
        const auto n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            // A signal arrived before any byte was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            ThrowErrno("write", path);
        }
        // write may take fewer bytes than asked; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void Flush(int fd, const fs::path& path) {
    if (::fsync(fd) != 0) ThrowErrno("fsync", path);
}

// Makes the names last placed in `dir` survive a power loss.
void FlushFolder(const fs::path& dir) {
    // A bare file name has an empty parent path, which stands for the current folder.
    const fs::path at = dir.empty() ? fs::path(".") : dir;
    Fd fd(::open(at.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) ThrowErrno("open folder", at);
    Flush(fd.get(), at);
}

// A file that does not exist yet; a link standing there is an error, never followed.
Fd CreateNew(const fs::path& file) {
    // O_EXCL with O_CREAT makes the call fail if anything already has that name.
    Fd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.get() < 0) ThrowErrno("create", file);
    return fd;
}

// `file` holds `bytes` on disk afterwards, through a new file renamed over it: the old content or
// the new, never a mix, and a link standing at `file` is replaced, not written through.
void ReplaceDurably(const fs::path& file, std::string_view bytes) {
    auto temp = file;
    temp += ".new";
    std::error_code ignored;
    fs::remove(temp, ignored);  // left by a run that stopped half-way
    Fd fd = CreateNew(temp);
    WriteAll(fd.get(), bytes, temp);
    // The content must reach the disk before the rename; otherwise a power loss could leave the
    // final name on a file with missing content.
    Flush(fd.get(), temp);
    fd.Close(temp);
    fs::rename(temp, file);
    FlushFolder(file.parent_path());
}

// Appends to the manifest, on a new line when its last row was torn (a power cut or a full disk
// during an append), so the torn row cannot swallow the first new one. A link in its place is
// removed, not written through.
void AppendRows(const fs::path& file, std::string rows) {
    constexpr int Flags = O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    Fd fd(::open(file.c_str(), Flags, 0666));
    // O_NOFOLLOW makes the open fail with ELOOP when the name is a link. The link itself is
    // removed, and O_EXCL on the second try refuses anything that took its place meanwhile.
    if (fd.get() < 0 && errno == ELOOP) {
        if (::unlink(file.c_str()) != 0) ThrowErrno("unlink", file);
        fd = Fd(::open(file.c_str(), Flags | O_EXCL, 0666));
    }
    if (fd.get() < 0) ThrowErrno("open", file);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) ThrowErrno("stat", file);
    if (!S_ISREG(st.st_mode)) throw fs::filesystem_error("not a plain file", file, std::make_error_code(std::errc::invalid_argument));
    if (st.st_size > 0) {
        char last = 0;
        // Reads only the last byte. After a torn "a.bin\t12\t3f", the new rows start with a line
        // feed, so the torn text stays a row of its own.
        if (::pread(fd.get(), &last, 1, st.st_size - 1) != 1) ThrowErrno("read", file);
        if (last != '\n') rows.insert(rows.begin(), '\n');
    }
    WriteAll(fd.get(), rows, file);
    // The rows are not flushed to disk here. A row lost in a power cut only makes
    // make_download_list fetch that file again.
    fd.Close(file);
}

// Files first, then each sub-folder, names sorted; false at the first error (what was found stays).
bool WalkFiles(const fs::path& dir, const std::string& prefix, QzSyncFileMap& into) {
    std::error_code ec;
    std::vector<std::pair<std::string, fs::path>> files, folders;
    fs::directory_iterator it(dir, ec);
    if (ec) return false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return false;
        // Does not follow links, so a link to a folder is listed as a file and the walk never
        // leaves the tree through it.
        const auto status = it->symlink_status(ec);
        if (ec) return false;
        auto& list = fs::is_directory(status) ? folders : files;
        list.emplace_back(it->path().filename().string(), it->path());
    }
    if (ec) return false;
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const auto& [name, path] : files) {
        std::uint64_t size = 0;
        if (fs::is_regular_file(fs::symlink_status(path, ec))) {
            size = fs::file_size(path, ec);
            if (ec) return false;
        }
        // The hash stays empty because the walk reads no content; make_download_list takes hashes
        // from the manifests or calls calc_hash.
        into.Set(prefix + name, {static_cast<std::uint32_t>(size), {}});
    }
    for (const auto& [name, path] : folders) {
        if (!WalkFiles(path, prefix + name + "/", into)) return false;
    }
    return true;
}

// Sub-folders deepest first; a folder left with nothing in it goes. `dir` itself stays.
void DeleteEmptyDirectories(const fs::path& dir) {
    std::vector<fs::path> folders;
    // Sub-folders are gathered before any is removed, so the iterator never runs over a folder
    // that is being changed.
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (fs::is_directory(entry.symlink_status())) folders.push_back(entry.path());
    }
    for (const auto& folder : folders) {
        // Children go first, so an empty chain a/b/c disappears in one call: c leaves b empty, and
        // b leaves a empty.
        DeleteEmptyDirectories(folder);
        if (fs::is_empty(folder)) fs::remove(folder);
    }
}

// A folder standing where a file goes (the server made a folder a file): its files went as
// unlisted, so only empty folders are left. One that still holds files stays, and the rename fails.
void RemoveEmptyFolderAt(const fs::path& target) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(target, ec))) return;
    DeleteEmptyDirectories(target);
    // Throws if the folder still holds something; write_received then publishes what it had placed
    // and the run ends with ErrorIO.
    fs::remove(target);
}

}  // namespace

// ---- QzSyncFileMap

void QzSyncFileMap::Set(const std::string& path, qzsyncFileInfo info) {
    if (const auto it = _index.find(path); it != _index.end()) {
        // A repeated path takes the newer info but keeps its first position, so entries stay
        // unique and in order of first insertion.
        _entries[it->second].second = std::move(info);
        return;
    }
    // The index is taken before the entry is appended, so it equals the new entry's position.
    _index.emplace(path, _entries.size());
    _entries.emplace_back(path, std::move(info));
}

const qzsyncFileInfo* QzSyncFileMap::Find(const std::string& path) const {
    const auto it = _index.find(path);
    // Null when the path is absent. The pointer leads into _entries and must not be kept across a
    // later Set or clear.
    return it == _index.end() ? nullptr : &_entries[it->second].second;
}

void QzSyncFileMap::clear() {
    _entries.clear();
    _index.clear();
}

// ---- Format helpers

bool QzSync::IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    // Refuses names that start with a drive letter, such as "C:x", on every platform.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) return false;
    std::size_t start = 0;
    for (;;) {
        const auto slash = path.find('/', start);
        const auto segment = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // The empty segment test also refuses "a//b" and a trailing slash: "a/" gives the segments
        // "a" and "".
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

bool QzSync::parse_manifest(std::string_view text, QzSyncFileMap& into) {
    std::string why;
    return parse_manifest(text, into, why);
}

namespace {

// A listed path as a log line may show it: printable ASCII, others escaped, cut to a sane length.
std::string QuotedForLog(std::string_view text) {
    constexpr std::size_t MaxShown = 80;
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < MaxShown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Quotes and backslashes are escaped as well, so the closing quote is unmistakable. A line
        // feed appears as \x0a and cannot start a new log line.
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out.append("\\x").append(1, Hex[c >> 4]).append(1, Hex[c & 15]);
        }
    }
    if (text.size() > MaxShown) out += "...";
    return out += "\"";
}

}  // namespace

// Stops at the first bad row, with the earlier rows already in `into`. For the remote manifest
// that ends the run; load_local_manifest keeps those rows. On failure `why` names the row, and
// empty rows are counted too, so the number matches the text.
bool QzSync::parse_manifest(std::string_view text, QzSyncFileMap& into, std::string& why) {
    std::size_t pos = 0;
    for (std::size_t number = 1; pos < text.size(); ++number) {
        const auto lf = text.find('\n', pos);
        const auto row = text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
        // The last row may lack its line feed; the position then moves to the end and the loop
        // stops.
        pos = lf == std::string_view::npos ? text.size() : lf + 1;
        if (row.empty()) continue;
        const auto at = [number] { return "row " + std::to_string(number); };
        const auto tab1 = row.find('\t');
        const auto tab2 = tab1 == std::string_view::npos ? tab1 : row.find('\t', tab1 + 1);
        // Exactly two tabs are required: a missing second tab and an additional third one are both
        // refused.
        if (tab2 == std::string_view::npos || row.find('\t', tab2 + 1) != std::string_view::npos) {
            why = at() + " is not path, size and hash separated by tabs";
            return false;
        }
        const auto path = row.substr(0, tab1);
        qzsyncFileInfo info;
        if (!ParseUInt32(row.substr(tab1 + 1, tab2 - tab1 - 1), info.size)) {
            why = at() + " has a size that is not a 32-bit count of bytes";
            return false;
        }
        // A path that could leave the data folder makes the whole manifest unusable.
        if (!IsSafeRelativePath(path)) {
            why = at() + " names a path outside the data folder: " + QuotedForLog(path);
            return false;
        }
        // Kept just as written, including a trailing carriage return, so remote and local rows of
        // the same manifest still compare equal.
        info.hash = std::string(row.substr(tab2 + 1));
        into.Set(std::string(path), std::move(info));
    }
    return true;
}

std::string QzSync::manifest_row(std::string_view path, const qzsyncFileInfo& info) {
    std::string row;
    // Leaves room for the ten digits of the largest 32-bit size, two tabs and a line feed, which
    // is 13 characters.
    row.reserve(path.size() + info.hash.size() + 14);
    row.append(path).append("\t").append(std::to_string(info.size)).append("\t").append(info.hash).append("\n");
    return row;
}

// Gives the hash that calc_hash gives for a file with the same bytes, for content already in
// memory.
std::string QzSync::BlobHash(std::string_view bytes) {
    Platform::Crypto::Hasher sha1(Platform::Crypto::HashAlgorithm::Sha1);
    sha1.Update(BlobPrefix(bytes.size()));
    sha1.Update(bytes);
    return Platform::Crypto::ToHex(sha1.Final());
}

std::string QzSync::calc_hash(const fs::path& file) {
    std::ifstream in;
    // A read error throws and becomes ErrorIO in the worker; reaching the end of the file does not
    // throw.
    in.exceptions(std::ios::badbit);
    in.open(file, std::ios::binary);
    if (!in) throw std::ios_base::failure("cannot open " + file.string());
    // Taken before reading because the hashed prefix contains it. If the file changes length
    // later, the final count no longer matches.
    const std::uint64_t length = fs::file_size(file);
    Platform::Crypto::Hasher sha1(Platform::Crypto::HashAlgorithm::Sha1);
    sha1.Update(BlobPrefix(length));
    // The extra byte lets a small file end in one pass: for 5 bytes the buffer holds 6, the read
    // gets 5 and meets the end. It also makes room to notice a file that grew.
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(length, HashChunkBytes)) + 1);
    std::uint64_t read = 0;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto n = static_cast<std::size_t>(in.gcount());
        sha1.Update(std::string_view(buffer.data(), n));
        read += n;
    }
    // A file that changed length under us would give a hash of neither version.
    if (read != length) throw std::ios_base::failure("length changed while hashing " + file.string());
    return Platform::Crypto::ToHex(sha1.Final());
}

std::string QzSync::EscapePath(std::string_view path) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size() + path.size() / 2);
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        // Slashes stay so the folders remain. Unlike EscapeUriString this takes a raw name, so
        // "%", "?" and "#" are escaped: "a%b" becomes "a%25b", and a "?" cannot start the query
        // early.
        if (unreserved || c == '/') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(Hex[c >> 4]);
            out.push_back(Hex[c & 15]);
        }
    }
    return out;
}

std::string QzSync::RedactForLog(std::string_view uri) {
    const auto scheme = uri.find("://");
    if (scheme == std::string_view::npos) return std::string(uri);
    const auto hostStart = scheme + 3;
    const auto hostEnd = std::min(uri.find_first_of("/?#", hostStart), uri.size());
    const auto at = uri.substr(hostStart, hostEnd - hostStart).rfind('@');
    if (at == std::string_view::npos) return std::string(uri);
    return std::string(uri.substr(0, hostStart)).append(uri.substr(hostStart + at + 1));
}

// ---- Life

QzSync::QzSync(std::string remote_uri, std::string local_uri) : QzSync(std::move(remote_uri), std::move(local_uri), Options{}) {}

// A client of its own is made only when the options bring none, and it has to exist before _http
// is bound to it.
QzSync::QzSync(std::string remote_uri, std::string local_uri, Options options)
    : remote_uri_(std::move(remote_uri)),
      local_uri_(std::move(local_uri)),
      _stallTimeout(options.StallTimeout),
      _frameSlice(options.FrameSlice),
      _clock(options.Clock ? *options.Clock : Common::SystemClock::Instance()),
      _ownClient(options.Client ? nullptr : std::make_unique<http::HttpClient>(options.Http)),
      _http(options.Client ? *options.Client : *_ownClient),
      _pool(std::make_unique<OneThreadPool>()) {
    _onFailure = std::move(options.OnFailure);
    task_ = std::make_unique<AsyncTask>(*_pool);
    Log::Info("Sync " + RedactForLog(remote_uri_) + " => " + local_uri_);
}

QzSync::~QzSync() {
    if (_inFlight) _http.Abort(_inFlight);
    // make_download_list looks at this flag between files, so the join below need not wait for the
    // whole list to be hashed.
    task_->cancel();
    _pool.reset();  // joins the worker before the maps it may be using go
}

fs::path QzSync::data_dir() const { return fs::path(local_uri_) / DataSubDirName; }
fs::path QzSync::manifest_path() const { return fs::path(local_uri_) / ManifestName; }
fs::path QzSync::staging_dir() const { return fs::path(local_uri_) / StagingDirName; }

void QzSync::cancel() {
    // Two flags are needed: this one lasts and is read on the main thread, while the task's flag
    // is read by the worker and reset by every post.
    canceled_ = true;
    task_->cancel();
}

// ---- The run (main thread)

Routine QzSync::perform(bool check_hash) {
    done_ = false;
    elapsed_ = 0;
    exist_list_.clear();
    download_list_.clear();
    failure_.clear();
    co_await perform_internal(check_hash);
    done_ = true;
    // A cancel is not a failure: it is neither logged nor passed to _onFailure.
    if (result_ != ResultType::Success && result_ != ResultType::Canceled) {
        // A refused manifest has already left its reason here; other failures get a general text
        // with the result's name.
        if (failure_.empty()) failure_ = std::string("the resource mirror failed (") + ToString(result_) + ")";
        Log::Warning("qzsync: " + failure_);
        if (_onFailure) _onFailure(failure_);
    }
}

Routine QzSync::perform_internal(bool check_hash) {
    // The order matters. The remote list must be complete before unlisted files are deleted, and
    // both local views must exist before the download list is made. Step 6 rewrites the manifest
    // before step 7 appends to it, and empty folders go last, once everything is placed.
    for (int step = 1; step <= 8; ++step) {
        if (step > 1 && should_stop()) co_return;
        co_await run_step(step, check_hash);
    }
    // A cancel that arrives during the last step still turns the result into Canceled.
    should_stop();
}

bool QzSync::should_stop() {
    // Tested before the cancel flag, so a failure that came first is not replaced by Canceled.
    if (result_ != ResultType::Success) return true;
    if (canceled_) {
        result_ = ResultType::Canceled;
        return true;
    }
    return false;
}

// A plain function choosing the step's routine, so no wait sits inside a branch.
Routine QzSync::run_step(int step, bool check_hash) {
    switch (step) {
        case 1: return load_remote_manifest();
        case 2: return on_worker([this](AsyncTask&) { return enum_local_files(); });
        case 3: return on_worker([this](AsyncTask&) { return delete_unlisted_files(); });
        case 4: return on_worker([this](AsyncTask&) { return load_local_manifest(); });
        case 5: return on_worker([this, check_hash](AsyncTask& task) { return make_download_list(task, check_hash); });
        case 6:
            // With nothing retained the old manifest is not rewritten. Step 7 then appends to it,
            // and the later row for a path wins when it is next parsed.
            if (exist_list_.empty()) return Routine();
            return on_worker([this](AsyncTask&) { return store_manifest_exists(); });
        case 7: return download_files();
        case 8: return on_worker([this](AsyncTask&) { return delete_empty_sub_directories(); });
        default: return Routine();
    }
}

Routine QzSync::on_worker(AsyncTaskDelegate func) {
    // The worker must be idle here, since post may not be called while an item runs. The steps
    // ensure this by awaiting each item before going on.
    task_->post(std::move(func));
    auto ended = task_->Wait();
    co_await ended;
    // Keeps the first failure of the run, so a later item such as the staging clean-up cannot hide
    // it.
    if (task_->result() != ResultType::Success && result_ == ResultType::Success) result_ = task_->result();
}

std::shared_ptr<http::HttpRequest> QzSync::make_request(const std::string& uri) const {
    auto request = std::make_shared<http::HttpRequest>(http::Method::Get, uri);
    request->AddHeader("Cache-Control", "no-cache");
    if (BasicAuthUserName && BasicAuthPassword) {
        const std::string credential = *BasicAuthUserName + ":" + *BasicAuthPassword;
        request->AddHeader("Authorization", "Basic " + Platform::Crypto::Base64Encode(Platform::Crypto::AsBytes(credential)));
    }
    return request;
}

std::string QzSync::with_nocache(std::string uri) const {
    // The changing clock value gives each request a new address, so a cache on the way cannot
    // answer with an old copy. The address must not have a query of its own yet.
    return uri.append("?nocache=").append(std::to_string(_clock.UtcNow().Ticks()));
}

// One request with what is needed to judge its progress. The counters are in a shared object held
// by the callback too, so a late call for a dropped request writes to its own counters, not to
// those of the next one.
struct QzSync::Fetch {
    struct Progress {
        std::uint64_t received = 0;
        std::uint64_t total = 0;
    };
    std::shared_ptr<http::HttpRequest> request;
    std::shared_ptr<Progress> progress;
    std::uint64_t seen = 0;       // bytes at the last look
    std::int64_t lastByteAt = 0;  // clock ticks when bytes last came (or the send)
    std::int64_t started = 0;
};

void QzSync::start_fetch(Fetch& fetch, const std::string& uri) {
    fetch.progress = std::make_shared<Fetch::Progress>();
    fetch.request = make_request(uri);
    fetch.request->OnProgress = [progress = fetch.progress](std::uint64_t received, std::uint64_t total) {
        progress->received = received;
        progress->total = total;
    };
    fetch.seen = 0;
    // The stall clock starts at the send, so a server that never answers is caught as well.
    fetch.started = fetch.lastByteAt = _clock.SteadyTicks();
    // Lets the destructor abort a request that is still running.
    _inFlight = fetch.request;
    _http.Send(fetch.request);
    _http.Poll();  // on its way now, not at the next look
}

// Has to be called regularly while a request runs: each call that sees a new byte count restarts
// the clock. A time-out of zero or less turns the check off.
bool QzSync::stalled(Fetch& fetch) const {
    const std::int64_t now = _clock.SteadyTicks();
    if (fetch.progress->received != fetch.seen) {
        fetch.seen = fetch.progress->received;
        fetch.lastByteAt = now;
        return false;
    }
    return _stallTimeout.Ticks() > 0 && now - fetch.lastByteAt >= _stallTimeout.Ticks();
}

namespace {

// The body of a 2xx answer; anything else is logged (by what was asked for, never the address) and empty.
std::optional<std::string> TakeSuccessBody(http::HttpRequest& request, const std::string& what) {
    if (request.State() != http::RequestState::Finished) {
        Log::Warning("qzsync: " + what + " failed: " + (request.ErrorText().empty() ? "aborted" : request.ErrorText()));
        return std::nullopt;
    }
    auto response = request.TakeResponse();
    // A file read (only where the client was made to allow them) finishes with no HTTP status.
    const bool fileRead = response && response->StatusCode == 0 && request.Uri().rfind("file://", 0) == 0;
    if (!fileRead && (!response || response->StatusCode < 200 || response->StatusCode > 299)) {
        Log::Warning("qzsync: " + what + " answered HTTP " + std::to_string(response ? response->StatusCode : 0));
        return std::nullopt;
    }
    // The response cannot be null here: a file read requires one, and the test above returns for
    // every other null.
    return std::move(response->Body);
}

}  // namespace

Routine QzSync::load_remote_manifest() {
    Fetch fetch;
    start_fetch(fetch, with_nocache(EscapeUriString(remote_uri_) + "/" + std::string(ManifestName)));
    auto request = fetch.request;
    while (!Ended(*request)) {
        if (canceled_) {
            // No result is set on a cancel; should_stop turns it into Canceled when this routine
            // returns.
            _http.Abort(request);
            _inFlight.reset();
            co_return;
        }
        if (stalled(fetch)) {
            _http.Abort(request);
            _inFlight.reset();
            Log::Warning("qzsync: " + std::string(ManifestName) + ": nothing received for the stall time-out");
            result_ = ResultType::ErrorNetwork;
            co_return;
        }
        co_await NextFrame{};
        _http.Poll();
    }
    _inFlight.reset();
    auto body = TakeSuccessBody(*request, std::string(ManifestName));
    if (!body) {
        result_ = ResultType::ErrorNetwork;
        co_return;
    }
    // Kept in a member because the worker parses it after this point. The main thread leaves it
    // alone until the item is done.
    remote_manifest_text_ = std::move(*body);
    AsyncTaskDelegate parse = [this](AsyncTask&) {
        std::string why;
        const bool ok = parse_manifest(remote_manifest_text_, remote_list_, why);
        // Releases the memory of the whole text, which is not needed once the rows are in
        // remote_list_.
        remote_manifest_text_ = std::string();
        if (!ok) failure_ = "the resource manifest was refused: " + why;
        return ok ? ResultType::Success : ResultType::ErrorManifest;
    };
    co_await on_worker(std::move(parse));
}

// Runs one request at a time while the worker writes what came before. Files that arrive during a
// write gather in `waiting` and form the next batch: if files 2 to 5 arrive while file 1 is being
// written, they are written together.
Routine QzSync::download_files() {
    if (download_list_.empty()) co_return;
    const std::string root = EscapeUriString(remote_uri_) + "/" + std::string(DataSubDirName) + "/";
    std::uint64_t received = 0;  // sizes of the files received in full (written or waiting)
    std::uint64_t held = 0;      // bytes received and not yet written
    std::vector<Received> waiting;
    bool writing = false;
    bool writeFailed = false;
    bool staged = false;
    bool stop = false;  // no further request: a failure or a cancel
    std::size_t next = 0;
    Fetch fetch;
    std::string fetchPath;
    qzsyncFileInfo fetchInfo;
    const auto fail = [this, &stop] {
        if (result_ == ResultType::Success) result_ = ResultType::ErrorNetwork;
        stop = true;
    };
    // Abandons the running request. The bytes it had received were not yet in `received` or
    // `held`, so neither count needs correcting.
    const auto drop = [this, &fetch] {
        _http.Abort(fetch.request);
        fetch.request.reset();
        _inFlight.reset();
    };
    const auto addElapsed = [this, &fetch] { elapsed_ += (_clock.SteadyTicks() - fetch.started) / 10'000; };

    for (;;) {
        // Within this slice the loop keeps going, so several small files can finish in one frame
        // instead of one file per frame.
        const auto sliceEnd = std::chrono::steady_clock::now() + _frameSlice;
        bool finished = false;
        for (;;) {
            _http.Poll();
            if (fetch.request && !Ended(*fetch.request)) {
                if (canceled_) {
                    drop();
                    // A cancel ends only the request. Files already received in full are still
                    // checked and written below, so a later run need not fetch them again.
                    stop = true;
                } else if (fetch.progress->received > fetchInfo.size) {
                    // More bytes than listed can never be the file: stop receiving them.
                    Log::Warning("qzsync: data/" + fetchPath + ": more bytes than the " + std::to_string(fetchInfo.size) + " listed");
                    addElapsed();
                    drop();
                    fail();
                } else if (stalled(fetch)) {
                    Log::Warning("qzsync: data/" + fetchPath + ": nothing received for the stall time-out");
                    addElapsed();
                    drop();
                    fail();
                }
            } else if (fetch.request) {
                addElapsed();
                auto body = TakeSuccessBody(*fetch.request, std::string(DataSubDirName) + "/" + fetchPath);
                fetch.request.reset();
                _inFlight.reset();
                if (body) {
                    // Adds the listed size, as total_size_ does, while `held` counts the real
                    // bytes in memory. A body of the wrong length is caught later by
                    // write_received.
                    received += fetchInfo.size;
                    held += body->size();
                    waiting.push_back({std::move(fetchPath), std::move(fetchInfo), std::move(*body)});
                } else {
                    fail();
                }
            }

            // `writing` has to be tested too: before the first batch, done() still answers for the
            // item of an earlier step.
            if (writing && task_->done()) {
                writing = false;
                for (std::size_t i = 0; i < write_batch_.size(); ++i) held -= write_batch_[i].bytes.size();
                write_batch_.clear();
                if (task_->result() != ResultType::Success) {
                    if (result_ == ResultType::Success) result_ = task_->result();
                    // After a failed batch nothing more is requested or written, and what has
                    // arrived since is thrown away.
                    writeFailed = stop = true;
                    waiting.clear();
                    if (fetch.request) drop();
                }
            }
            if (!writing && !writeFailed && !waiting.empty()) {
                // From this post until done() the batch belongs to the worker, so new files go
                // only into `waiting`.
                write_batch_ = std::move(waiting);
                waiting.clear();
                task_->post([this](AsyncTask&) { return write_received(); });
                writing = staged = true;
            }

            // The cancel test above runs only with a request in flight; this one covers the
            // moments between requests.
            if (!fetch.request && !stop && canceled_) stop = true;
            // The limit is checked only before a request starts, so one file may overshoot it:
            // with 63 MiB held, a 10 MiB file is still requested and can bring the total to 73
            // MiB.
            if (!fetch.request && !stop && next < download_list_.size() && held < MaxHeldBytes) {
                const auto& entry = *(download_list_.begin() + static_cast<std::ptrdiff_t>(next++));
                fetchPath = entry.first;
                fetchInfo = entry.second;
                start_fetch(fetch, with_nocache(root + EscapePath(fetchPath)));
            }

            // Ends only when nothing is in flight, being written or waiting, so the task is free
            // for the clean-up below.
            finished = !fetch.request && !writing && waiting.empty() && (stop || next == download_list_.size());
            // Without a request in flight only the worker is awaited: look again next frame.
            if (finished || !fetch.request || std::chrono::steady_clock::now() >= sliceEnd) break;
            _http.Wait(1);
        }
        std::uint64_t estimate = 0;
        if (fetch.request && fetch.progress->total > 0) {
            // The share received is applied to the listed size: 300 of 1200 bytes with 1000 listed
            // counts as 250.
            const float part = std::min(1.0f, static_cast<float>(fetch.progress->received) / static_cast<float>(fetch.progress->total));
            // A float can round the product above the listed size: 4294967295 becomes 4294967296,
            // which does not fit in 32 bits. Taking the minimum as a double keeps the conversion
            // in range.
            estimate = static_cast<std::uint32_t>(std::min<double>(part * static_cast<float>(fetchInfo.size), fetchInfo.size));
        }
        // Set before the exit test, so the last value counts every file received in full.
        current_size_ = received + estimate;
        if (finished) break;
        co_await NextFrame{};
    }
    if (staged) {
        // Runs after a failure or a cancel too, once at least one batch was posted.
        AsyncTaskDelegate cleanup = [this](AsyncTask&) { return remove_staging(); };
        co_await on_worker(std::move(cleanup));
    }
}

// ---- Work items (worker thread)

ResultType QzSync::enum_local_files() {
    const auto dir = data_dir();
    std::error_code ec;
    if (!fs::exists(dir, ec)) {
        fs::create_directories(dir);
        return ResultType::Success;
    }
    // A walk that stops early is not an error here: files it missed are not deleted, and they are
    // downloaded again if listed.
    WalkFiles(dir, {}, local_files_);
    return ResultType::Success;
}

ResultType QzSync::delete_unlisted_files() {
    const auto dir = data_dir();
    for (const auto& [path, info] : local_files_) {
        // A link is removed itself, not its target. Folders emptied here stay until the last step.
        if (!remote_list_.Contains(path)) fs::remove(dir / path);
    }
    return ResultType::Success;
}

ResultType QzSync::load_local_manifest() {
    std::ifstream in(manifest_path(), std::ios::binary);
    // No manifest, as on a first run, leaves local_list_ empty, so every listed file is
    // downloaded.
    if (!in) return ResultType::Success;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return ResultType::Success;
    // A malformed local manifest only means more downloads: the rows before the bad one count.
    parse_manifest(text, local_list_);
    return ResultType::Success;
}

// Keeps a file only when its local row matches the remote size and hash and the file on disk has
// that size. A file altered without a change of length is noticed only with check_hash, which
// reads every retained file in full.
ResultType QzSync::make_download_list(AsyncTask& task, bool check_hash) {
    std::uint64_t sum = 0;
    for (const auto& [path, remote] : remote_list_) {
        // Checked for each file, because hashing many files can take long.
        if (task.canceled()) return ResultType::Canceled;
        const auto* listed = local_list_.Find(path);
        const auto* onDisk = local_files_.Find(path);
        bool retain = listed && listed->size == remote.size && listed->hash == remote.hash && onDisk &&
                      onDisk->size == remote.size;
        if (retain && check_hash) {
            const auto computed = calc_hash(data_dir() / path);
            if (computed != remote.hash) {
                Log::Info("qzsync: " + path + ": hash " + computed + " expected " + remote.hash);
                retain = false;
            }
        }
        if (retain) {
            exist_list_.Set(path, remote);
        } else {
            download_list_.Set(path, remote);
            sum += remote.size;
        }
    }
    total_size_ = sum;
    return ResultType::Success;
}

ResultType QzSync::store_manifest_exists() {
    std::string text;
    for (const auto& [path, info] : exist_list_) text += manifest_row(path, info);
    // Rows of files about to be downloaded drop out here, so a run stopped later leaves no row
    // that vouches for them.
    ReplaceDurably(manifest_path(), text);
    return ResultType::Success;
}

// Works in three stages: check the batch, write the good files to staging, then rename them into
// place. If the third of five files is bad, the first two are still placed and recorded, and the
// bad verdict is returned at the end.
ResultType QzSync::write_received() {
    const auto& batch = write_batch_;
    // A file that is not the listed one is never placed, nor any after it.
    std::size_t good = 0;
    ResultType verdict = ResultType::Success;
    for (; good < batch.size(); ++good) {
        const auto& r = batch[good];
        // The size is compared first because it is cheap and catches a short body without hashing
        // it.
        if (r.bytes.size() != r.info.size) {
            Log::Warning("qzsync: data/" + r.path + ": received " + std::to_string(r.bytes.size()) + " bytes, listed " +
                         std::to_string(r.info.size));
            verdict = ResultType::ErrorNetwork;
            break;
        }
        const auto computed = BlobHash(r.bytes);
        if (computed != ExpectedContentHash(r.info.hash)) {
            Log::Warning("qzsync: data/" + r.path + ": received hash " + computed + ", listed " +
                         std::string(ExpectedContentHash(r.info.hash)));
            verdict = ResultType::ErrorNetwork;
            break;
        }
    }
    if (good == 0) return verdict;

    const auto staging = staging_dir();
    if (!staging_ready_) {
        fs::remove_all(staging);  // what a stopped run left
        fs::create_directories(staging);
        staging_ready_ = true;
    }
    // Written all, then flushed: the flushes of a batch share the file system's journal commits.
    std::vector<fs::path> staged;
    staged.reserve(good);
    // Limits the open descriptors: 150 files are handled as 64, 64 and 22.
    for (std::size_t start = 0; start < good; start += StagingFilesOpen) {
        const std::size_t end = std::min(good, start + StagingFilesOpen);
        std::vector<Fd> open;
        for (std::size_t i = start; i < end; ++i) {
            // The number runs on across batches, so CreateNew does not meet a name it made before,
            // and staging needs no sub-folders.
            staged.push_back(staging / std::to_string(staging_seq_++));
            open.push_back(CreateNew(staged.back()));
            WriteAll(open.back().get(), batch[i].bytes, staged.back());
        }
        for (std::size_t i = start; i < end; ++i) {
            // `open` starts afresh for each group while `staged` covers the whole batch, hence the
            // two different indexes.
            Flush(open[i - start].get(), staged[i]);
            open[i - start].Close(staged[i]);
        }
    }

    std::string rows;
    std::set<fs::path> folders;
    std::size_t placed = 0;
    // Every file placed gets its row, even when a later one fails; the names go to disk first.
    const auto publish = [&] {
        // If a row reached the disk before the rename, a power loss could leave the new row beside
        // an old file of the same size, and the next run would retain that file.
        for (const auto& folder : folders) FlushFolder(folder);
        if (!rows.empty()) AppendRows(manifest_path(), std::move(rows));
        rows.clear();
    };
    try {
        for (; placed < good; ++placed) {
            const auto& r = batch[placed];
            const auto target = data_dir() / r.path;
            fs::create_directories(target.parent_path());
            RemoveEmptyFolderAt(target);
            // Staging and data share the parent folder local_uri_, and the rename puts the file in
            // place in one step, so a reader never sees half of it.
            fs::rename(staged[placed], target);
            // Recorded only after the rename worked, so a file that failed gets no row.
            folders.insert(target.parent_path());
            rows += manifest_row(r.path, r.info);
        }
    } catch (...) {
        // The files already placed keep their rows, and the exception then goes on to thread_func,
        // which sets the result.
        publish();
        throw;
    }
    publish();
    return verdict;
}

ResultType QzSync::remove_staging() {
    std::error_code ignored;
    // Errors are ignored because leftovers do no harm: the first batch of a later sync clears the
    // folder before using it.
    if (staging_ready_) fs::remove_all(staging_dir(), ignored);
    return ResultType::Success;
}

ResultType QzSync::delete_empty_sub_directories() {
    // The data folder itself stays even when everything in it is gone.
    DeleteEmptyDirectories(data_dir());
    return ResultType::Success;
}

}  // namespace Modules
