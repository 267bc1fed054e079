/*
 * Keeps the download rows in the database and runs one TDownload worker per started URL, keyed by
 * Md5Hex(url) in registry_. Start adds the row if missing, clears its interrupted and failure
 * marks, and starts a worker with a fresh serial. The worker reads and writes its row, validator
 * and pieces through the IDownloadStore methods here, and posts its reports to the inbox.
 * HandleMessage drops reports whose serial no longer matches the registered worker and saves the
 * rest; when a worker ends, it removes that worker and records a failure reason. Rows still
 * downloading at construction or destruction are marked interrupted and paused, and
 * TakeInterrupted hands them out once.
 */
#include "downloads/TDownloadQueue.h"

#include <algorithm>
#include <ctime>

#include "common/Messages.h"
#include "common/TMessageTarget.h"
#include "common/TextUtils.h"
#include "store/TDb.h"

namespace {

// The last column is the stored failure reason of the row's URL, read by a subquery. RowToInfo
// reads the columns by index in this order.
const char kSelectColumns[] =
    "SELECT file_name, url, position, total_size, finished, (SELECT reason FROM "
    "wb_download_failure f WHERE f.url = wb_download.url) FROM wb_download";

TDownloadInfo RowToInfo(const TSQLiteTable& table) {
    TDownloadInfo info;
    info.FileName = table.FieldAsString(0);
    info.Url = table.FieldAsString(1);
    info.Position = table.FieldAsInteger(2);
    info.TotalSize = table.FieldAsInteger(3);
    // The finished column holds the TDownloadInfo state values: 0 paused, 1 finished, 2
    // downloading.
    info.State = static_cast<uint8_t>(table.FieldAsInteger(4));
    info.Reason = table.FieldAsString(5);
    return info;
}

}  // namespace

TDownloadQueue::TDownloadQueue(TDb& db, TMessageTarget& inbox, TMessageTarget& owner)
    : db_(db), inbox_(inbox), owner_(owner) {
    // Resuming needs to know whether the server's file is still the one begun; the validator
    // it gave lives beside the download rows.
    auto existing = db_.Query(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'wb_download_validator'");
    // The validator table is created only when sqlite_master shows it absent; the other tables
    // rely on IF NOT EXISTS instead.
    if (existing && existing->RowCount() == 0) {
        db_.Execute(
            "CREATE TABLE wb_download_validator (url varchar (1000) NOT NULL PRIMARY KEY, "
            "validator varchar (255) NOT NULL)");
    }
    // Why a download stopped without finishing, until it is started again.
    db_.Execute(
        "CREATE TABLE IF NOT EXISTS wb_download_failure (url varchar (1000) NOT NULL PRIMARY "
        "KEY, reason TEXT NOT NULL)");
    // A file fetched over several connections resumes piece by piece.
    db_.Execute(
        "CREATE TABLE IF NOT EXISTS wb_download_piece (url varchar (1000) NOT NULL, first "
        "INTEGER NOT NULL, last INTEGER NOT NULL, done INTEGER NOT NULL, PRIMARY KEY (url, "
        "first))");
    // Rows still downloading now were cut by a browser that did not close (killed): like those
    // a closing browser paused, they are remembered as interrupted and paused.
    db_.Execute(
        "CREATE TABLE IF NOT EXISTS wb_download_interrupted (url varchar (1000) NOT NULL "
        "PRIMARY KEY)");
    // This must come before PauseAllActive: once the rows are set to 0, nothing tells which ones
    // were downloading.
    db_.Execute(
        "INSERT OR IGNORE INTO wb_download_interrupted (url) SELECT url FROM wb_download WHERE "
        "finished = 2");
    PauseAllActive();
}

TDownloadQueue::~TDownloadQueue() {
    std::vector<std::shared_ptr<TDownload>> workers;
    // Workers are stopped directly rather than through Stop(url), which would set each row to
    // paused and so keep it out of the interrupted list written below.
    for (auto& [key, worker] : registry_) {
        worker->Stop();
        workers.push_back(worker);
    }
    registry_.clear();
    // Let each worker close its file before the program goes on to close the database.
    for (auto& worker : workers) worker->WaitFor(2000);
    db_.Execute(
        "INSERT OR IGNORE INTO wb_download_interrupted (url) SELECT url FROM wb_download WHERE "
        "finished = 2");
    PauseAllActive();
}

TDownloadQueue::TStartResult TDownloadQueue::Start(const std::string& url,
                                                   const std::string& fileName, int64_t totalSize) {
    // Empty values, and values longer than the record's capacity counted in UTF-16 units, are
    // refused before any row is written.
    if (url.empty() || fileName.empty()) return TStartResult::Invalid;
    if (Utf16Length(url) > TDownloadInfo::kUrlCapacity) return TStartResult::UrlTooLong;
    if (Utf16Length(fileName) > TDownloadInfo::kFileNameCapacity)
        return TStartResult::FileNameTooLong;
    // An existing row keeps its file name and total size; totalSize is used only for a new row.
    if (!Exists(url)) {
        TDownloadInfo info;
        info.FileName = fileName;
        info.Url = url;
        info.TotalSize = totalSize;
        info.State = TDownloadInfo::kDownloading;
        AddRecord(info);
    }
    const std::string key = Md5Hex(url);
    // A worker already running for this URL is stopped, its row set to paused, and then replaced.
    // Its late reports carry the old serial, so HandleMessage drops them.
    if (registry_.count(key)) Stop(url);
    // Starting again removes the interrupted mark and the failure reason the user saw.
    db_.Execute("DELETE FROM wb_download_interrupted WHERE url = ?", {url});
    db_.Execute("DELETE FROM wb_download_failure WHERE url = ?", {url});
    TDownload::TOptions options = Options;
    // Headers from SetRequestHeaders replace the configured ones, while the user agent is replaced
    // only when one was given.
    if (auto extra = extras_.find(key); extra != extras_.end()) {
        options.headers = extra->second.headers;
        if (!extra->second.userAgent.empty()) options.userAgent = extra->second.userAgent;
    }
    // The queue itself is the worker's store and inbox_ its target. Each worker gets the next
    // serial, and no serial is handed out twice in one run.
    auto worker = TDownload::Create(*this, inbox_, fileName, url, nextSerial_++, options);
    registry_[key] = worker;
    worker->Start();
    return TStartResult::Started;
}

void TDownloadQueue::SetRequestHeaders(const std::string& url, std::vector<std::string> headers,
                                       const std::string& userAgent) {
    extras_[Md5Hex(url)] = {std::move(headers), userAgent};
}

std::vector<TDownloadInfo> TDownloadQueue::TakeInterrupted() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    std::vector<TDownloadInfo> list;
    auto table = db_.Query(std::string(kSelectColumns) +
                           " WHERE url IN (SELECT url FROM wb_download_interrupted) ORDER BY id");
    for (; table && !table->Eof(); table->Next()) list.push_back(RowToInfo(*table));
    // Every mark is cleared, including marks whose row has gone, so a second call returns nothing
    // until a construction or destruction marks rows again.
    db_.Execute("DELETE FROM wb_download_interrupted");
    return list;
}

void TDownloadQueue::Stop(const std::string& url) {
    auto it = registry_.find(Md5Hex(url));
    // A URL without a running worker is left as it is: its row's state does not change.
    if (it == registry_.end()) return;
    it->second->Stop();
    registry_.erase(it);
    SetState(url, TDownloadInfo::kPaused);
}

void TDownloadQueue::Remove(const std::string& url) {
    // The worker is stopped first, so that it cannot write the row back after the deletes below.
    Stop(url);
    db_.Execute("DELETE FROM wb_download WHERE url = ?", {url});
    db_.Execute("DELETE FROM wb_download_validator WHERE url = ?", {url});
    db_.Execute("DELETE FROM wb_download_interrupted WHERE url = ?", {url});
    db_.Execute("DELETE FROM wb_download_failure WHERE url = ?", {url});
    ClearPieces(url);
    // Only database rows and the in-memory headers go; the downloaded file is not touched here.
    extras_.erase(Md5Hex(url));
}

bool TDownloadQueue::Exists(const std::string& url) {
    auto table = db_.Query("SELECT COUNT(id) c FROM wb_download WHERE url = ?", {url});
    return table && table->RowCount() > 0 && table->AsInteger("c") > 0;
}

bool TDownloadQueue::IsRunning(const std::string& url) const {
    return registry_.count(Md5Hex(url)) > 0;
}

bool TDownloadQueue::AddRecord(const TDownloadInfo& info) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // create_time is the current time from std::time, stored as a 64-bit integer.
    return db_.Execute(
        "INSERT INTO wb_download (file_name, url, position, total_size, finished, create_time) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {info.FileName, info.Url, static_cast<long long>(info.Position),
         static_cast<long long>(info.TotalSize), int(info.State),
         static_cast<long long>(std::time(nullptr))});
}

TDownloadInfo TDownloadQueue::ReadRecord(const std::string& url) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto table = db_.Query(std::string(kSelectColumns) + " WHERE url = ?", {url});
    // With no row, this returns a default record: empty Url, Position 0, state paused.
    if (!table || table->RowCount() == 0) return {};
    return RowToInfo(*table);
}

std::vector<TDownloadInfo> TDownloadQueue::LoadAll() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    std::vector<TDownloadInfo> list;
    auto table = db_.Query(std::string(kSelectColumns) + " ORDER BY id ASC");
    if (!table) return list;
    for (; !table->Eof(); table->Next()) list.push_back(RowToInfo(*table));
    return list;
}

bool TDownloadQueue::SaveProgress(const TDownloadInfo& info) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return db_.Execute(
        "UPDATE wb_download SET position = ?, total_size = ?, finished = ? WHERE url = ?",
        {static_cast<long long>(info.Position), static_cast<long long>(info.TotalSize),
         int(info.State), info.Url});
}

bool TDownloadQueue::SetState(const std::string& url, uint8_t state) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return db_.Execute("UPDATE wb_download SET finished = ? WHERE url = ?", {int(state), url});
}

void TDownloadQueue::PauseAllActive() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Only downloading rows (2) become paused (0); finished rows stay finished.
    db_.Execute("UPDATE wb_download SET finished = 0 WHERE finished = 2");
}

void TDownloadQueue::ClearInactive() {
    // Removes every paused and finished row, then the validator, failure and piece rows left
    // without a download row.
    db_.Execute("DELETE FROM wb_download WHERE finished <> 2");
    db_.Execute("DELETE FROM wb_download_validator WHERE url NOT IN (SELECT url FROM wb_download)");
    db_.Execute("DELETE FROM wb_download_failure WHERE url NOT IN (SELECT url FROM wb_download)");
    db_.Execute("DELETE FROM wb_download_piece WHERE url NOT IN (SELECT url FROM wb_download)");
}

std::string TDownloadQueue::ReadValidator(const std::string& url) {
    auto table = db_.Query("SELECT validator FROM wb_download_validator WHERE url = ?", {url});
    // Returns "" when no validator was saved for the URL.
    return table && table->RowCount() > 0 ? table->FieldAsString(0) : std::string();
}

void TDownloadQueue::SaveValidator(const std::string& url, const std::string& validator) {
    db_.Execute(
        "INSERT INTO wb_download_validator (url, validator) VALUES (?, ?) "
        "ON CONFLICT(url) DO UPDATE SET validator = excluded.validator",
        {url, validator});
}

std::vector<TPiece> TDownloadQueue::ReadPieces(const std::string& url) {
    std::vector<TPiece> pieces;
    auto table = db_.Query(
        "SELECT first, last, done FROM wb_download_piece WHERE url = ? ORDER BY first", {url});
    for (; table && !table->Eof(); table->Next()) {
        pieces.push_back(
            {table->FieldAsInteger(0), table->FieldAsInteger(1), table->FieldAsInteger(2)});
    }
    return pieces;
}

void TDownloadQueue::SavePieces(const std::string& url, const std::vector<TPiece>& pieces) {
    // A split piece hands its tail to a new piece further on. Storing from the last piece
    // back writes the new piece before its parent shrinks, so that a kill between the two
    // leaves a stretch fetched twice, never one fetched by nobody.
    std::vector<TPiece> order = pieces;
    // For example, a piece {0, 999, 400} split into {0, 699, 400} and {700, 999, 0} stores the row
    // at 700 first, and only then shrinks the row at 0 to end at 699.
    std::sort(order.begin(), order.end(),
              [](const TPiece& a, const TPiece& b) { return a.first > b.first; });
    for (const TPiece& piece : order) {
        // Rows are keyed by (url, first). A piece keeps its first byte for life, so an update
        // finds its own row, while a split adds a row with a new first.
        db_.Execute(
            "INSERT INTO wb_download_piece (url, first, last, done) VALUES (?, ?, ?, ?) "
            "ON CONFLICT(url, first) DO UPDATE SET last = excluded.last, done = excluded.done",
            {url, static_cast<long long>(piece.first), static_cast<long long>(piece.last),
             static_cast<long long>(piece.done)});
    }
}

void TDownloadQueue::ClearPieces(const std::string& url) {
    db_.Execute("DELETE FROM wb_download_piece WHERE url = ?", {url});
}

bool TDownloadQueue::IsCurrent(const std::string& url, int64_t serial) const {
    auto it = registry_.find(Md5Hex(url));
    // The serial arrives in the message's param, so both sides are compared as int64_t.
    return it != registry_.end() && static_cast<int64_t>(it->second->Serial()) == serial;
}

bool TDownloadQueue::HandleMessage(const TMessage& message) {
    if (message.id != WM_DOWNLOAD_PROGRESS && message.id != WM_DOWNLOAD_FINISHED &&
        message.id != WM_DOWNLOAD_ENDED) {
        return false;
    }
    const TDownloadInfo* payload = message.PayloadAs<TDownloadInfo>();
    // A report without a payload is consumed and ignored.
    if (!payload) return true;
    const TDownloadInfo info = *payload;
    // A report that was on its way when its worker was stopped or replaced is stale: the row
    // already says what the user chose.
    if (!IsCurrent(info.Url, message.param)) return true;
    if (message.id == WM_DOWNLOAD_PROGRESS) {
        if (OnProgress) OnProgress(info);
        // The row is updated only after OnProgress has seen the report.
        SaveProgress(info);
        return true;
    }
    // The worker is dropped before the callbacks run, so IsRunning already reports false inside
    // them.
    registry_.erase(Md5Hex(info.Url));
    if (message.id == WM_DOWNLOAD_FINISHED) {
        if (OnFinished) OnFinished(info);
        // The owner is told with param 0 and the finished record as payload.
        owner_.PostWith(WM_DOWNLOAD_FINISHED, info, 0);
    } else {
        // The reason is stored before OnEnded runs, so a read of the row from the callback already
        // shows it. It stays until Start or Remove deletes it.
        db_.Execute(
            "INSERT INTO wb_download_failure (url, reason) VALUES (?, ?) "
            "ON CONFLICT(url) DO UPDATE SET reason = excluded.reason",
            {info.Url, info.Reason});
        if (OnEnded) OnEnded(info);
    }
    // The row's position, size and state are written from the report after the callbacks,
    // whichever way the download ended.
    SaveProgress(info);
    return true;
}
