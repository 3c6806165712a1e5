// SQLite's default file system with the time spent in each file sync added up, so a store
// benchmark can tell the disk's flush from the rest of a write.
#pragma once
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace bench {

// Registers a copy of SQLite's default VFS as the new default, whose open wraps each real file in
// a File that forwards calls to it and times xSync. SQLite picks the VFS when a connection opens,
// so construct this before the database. The totals run on across instances and are never reset;
// callers subtract two readings. Only one may live at a time: a second would find timed_ itself as
// the default and wrap it in itself.
class TimedSyncs {
 public:
  // Nanoseconds spent in syncs so far, and how many there were.
  static int64_t sync_ns() { return ns_.load(); }
  static int64_t syncs() { return count_.load(); }

  // Makes the timing file system the default while it lives.
  TimedSyncs() {
    real_ = sqlite3_vfs_find(nullptr);
    // The copy keeps the real VFS's other entries, such as deleting files, unchanged.
    timed_ = *real_;
    timed_.zName = "salon-timed-syncs";
    // SQLite allocates this many bytes per open file, so the wrapper and the real file share one
    // block.
    timed_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    timed_.xOpen = open;
    sqlite3_vfs_register(&timed_, 1);
  }
  ~TimedSyncs() {
    sqlite3_vfs_unregister(&timed_);
    // Registering a VFS that is already registered only makes it the default again.
    sqlite3_vfs_register(real_, 1);
  }
  TimedSyncs(const TimedSyncs&) = delete;
  TimedSyncs& operator=(const TimedSyncs&) = delete;

 private:
  struct File {
    // Must stay first: SQLite holds a File by a pointer to this member, and in() casts it back.
    sqlite3_file base;
    sqlite3_file* inner;  // the real file, right after this struct
  };
  static sqlite3_file* in(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner; }

  static int sync(sqlite3_file* f, int flags) {
    const auto start = std::chrono::steady_clock::now();
    const int rc = in(f)->pMethods->xSync(in(f), flags);
    // Failed syncs are timed and counted too; the result code goes back unchanged.
    ns_ += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    ++count_;
    return rc;
  }

  static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    File* file = reinterpret_cast<File*>(f);
    file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = real_->xOpen(real_, name, file->inner, flags, out_flags);
    if (rc != SQLITE_OK || !file->inner->pMethods) {
      // SQLite calls xClose even after a failed open unless pMethods is null.
      f->pMethods = nullptr;
      return rc;
    }
    // Filled once, on the first successful open; a null xClose marks the table as still empty.
    if (!methods_.xClose) {  // every method but the sync goes straight to the real file
      // The copy carries over iVersion, which tells SQLite which later methods exist. Each entry
      // is then replaced, because the real functions expect the inner file and not the wrapper.
      methods_ = *file->inner->pMethods;
      methods_.xSync = sync;
      methods_.xClose = [](sqlite3_file* g) { return in(g)->pMethods->xClose(in(g)); };
      methods_.xRead = [](sqlite3_file* g, void* b, int n, sqlite3_int64 o) { return in(g)->pMethods->xRead(in(g), b, n, o); };
      methods_.xWrite = [](sqlite3_file* g, const void* b, int n, sqlite3_int64 o) { return in(g)->pMethods->xWrite(in(g), b, n, o); };
      methods_.xTruncate = [](sqlite3_file* g, sqlite3_int64 s) { return in(g)->pMethods->xTruncate(in(g), s); };
      methods_.xFileSize = [](sqlite3_file* g, sqlite3_int64* s) { return in(g)->pMethods->xFileSize(in(g), s); };
      methods_.xLock = [](sqlite3_file* g, int l) { return in(g)->pMethods->xLock(in(g), l); };
      methods_.xUnlock = [](sqlite3_file* g, int l) { return in(g)->pMethods->xUnlock(in(g), l); };
      methods_.xCheckReservedLock = [](sqlite3_file* g, int* r) { return in(g)->pMethods->xCheckReservedLock(in(g), r); };
      methods_.xFileControl = [](sqlite3_file* g, int op, void* a) { return in(g)->pMethods->xFileControl(in(g), op, a); };
      methods_.xSectorSize = [](sqlite3_file* g) { return in(g)->pMethods->xSectorSize(in(g)); };
      methods_.xDeviceCharacteristics = [](sqlite3_file* g) { return in(g)->pMethods->xDeviceCharacteristics(in(g)); };
      methods_.xShmMap = [](sqlite3_file* g, int p, int s, int e, void volatile** o) { return in(g)->pMethods->xShmMap(in(g), p, s, e, o); };
      methods_.xShmLock = [](sqlite3_file* g, int o, int n, int fl) { return in(g)->pMethods->xShmLock(in(g), o, n, fl); };
      methods_.xShmBarrier = [](sqlite3_file* g) { in(g)->pMethods->xShmBarrier(in(g)); };
      methods_.xShmUnmap = [](sqlite3_file* g, int d) { return in(g)->pMethods->xShmUnmap(in(g), d); };
      methods_.xFetch = [](sqlite3_file* g, sqlite3_int64 o, int n, void** p) { return in(g)->pMethods->xFetch(in(g), o, n, p); };
      methods_.xUnfetch = [](sqlite3_file* g, sqlite3_int64 o, void* p) { return in(g)->pMethods->xUnfetch(in(g), o, p); };
    }
    f->pMethods = &methods_;
    return SQLITE_OK;
  }

  // Static because SQLite's callbacks are plain functions without an object, and open files keep
  // pointing at methods_.
  static inline sqlite3_vfs* real_ = nullptr;
  static inline sqlite3_vfs timed_{};
  static inline sqlite3_io_methods methods_{};
  static inline std::atomic<int64_t> ns_{0};
  static inline std::atomic<int64_t> count_{0};
};

}  // namespace bench
