// Named shared memory: a POSIX shared-memory object standing in for a named file mapping.
// The creator owns the name for its whole run; other users open the existing object, map a
// view, work on it and close it again. An advisory lock on the object lets a writer and a
// reader hand a block over without a torn read: the writer holds it exclusively, a reader
// shares it.
//
// The objects live in one folder that every local user can write to (/dev/shm): a name that
// another user can guess can be taken there first. A creator that must not be stopped that way
// makes its object under a name nobody can guess (CreateUnique).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// POSIX object name for a mapping name: "/<name>-<uid>".
std::string SharedMemoryObjectName(const std::string& name);

// The creator's handle: makes a fresh zero-filled object of the given size, its pages allocated
// at once, created exclusively and readable and writable by its user only, and removes the name
// again when it goes, unless the name denotes another object by then. While it is open it holds
// a lock on the object that tells other processes its creator is alive (RemoveDeadObjects).
class SharedMemoryOwner {
public:
    SharedMemoryOwner() = default;
    ~SharedMemoryOwner();
    SharedMemoryOwner(const SharedMemoryOwner&) = delete;
    SharedMemoryOwner& operator=(const SharedMemoryOwner&) = delete;

    // objectName as from SharedMemoryObjectName. False (errno kept) when it cannot be made; a
    // name that is already taken is not made (EEXIST), nor an object its folder has no room for
    // (ENOSPC), which leaves nothing behind.
    bool Create(const std::string& objectName, std::int64_t size);
    // Creates the object under "<prefix><pid>-<16 random hex digits>", prefix as "/<name>-<uid>-":
    // the random part cannot be guessed, and a name that is taken all the same is drawn anew a
    // few times. False (errno kept) when none could be made.
    bool CreateUnique(const std::string& prefix, std::int64_t size);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // The object's name while open.
    const std::string& name() const { return objectName_; }

private:
    std::string objectName_;
    int fd_ = -1;
};

// Removes the objects "<prefix><pid>-<16 hex digits>" that CreateUnique made for this user and
// whose creator is gone: its process no longer runs and nobody holds the creator's lock. The
// objects of running creators, of other users and of other names stay, and so does anything
// under such a name that is not a regular file (a link, a FIFO, a folder, a socket): it is never
// opened, so it can neither stop nor redirect the call. The number removed.
int RemoveDeadObjects(const std::string& prefix);

// A view of an existing object, for the time of one use.
class SharedMemoryView {
public:
    enum class OpenResult {
        Opened,
        NotFound,  // no object of that name (or not a regular file of ours)
        MapFailed  // it exists but is too small, lacks some of its pages, or cannot be mapped
    };

    SharedMemoryView() = default;
    ~SharedMemoryView();
    SharedMemoryView(const SharedMemoryView&) = delete;
    SharedMemoryView& operator=(const SharedMemoryView&) = delete;

    // Opens the object read-write and maps its first `length` bytes; the object must hold at
    // least `required` bytes (length <= required), all of its pages allocated: a page that is
    // not, touched in a full folder, would raise SIGBUS.
    OpenResult Open(const std::string& objectName, std::int64_t length, std::int64_t required);
    // Like Open, for a view kept from one use to the next: while the name still denotes the
    // object already open here (and that object still holds `required` bytes), the open file
    // and the mapping are kept, so a copy goes straight into or out of pages already mapped.
    // The mapping is not populated ahead: its pages come in as they are first touched.
    OpenResult Reopen(const std::string& objectName, std::int64_t length, std::int64_t required);
    // Maps `length` more bytes: the view then covers [0, length). False when it cannot.
    bool Extend(std::int64_t length);
    void Close();

    // Copies between the object and memory through the open file rather than the mapping: no
    // page tables to set up, which makes one frame's copy about as cheap as a plain memcpy.
    // False unless every byte was moved. The view need not be mapped for these.
    bool Read(std::int64_t offset, void* out, std::int64_t bytes) const;
    bool Write(std::int64_t offset, const void* in, std::int64_t bytes) const;

    std::uint8_t* data() const { return data_; }
    std::int64_t length() const { return length_; }

    // The hand-over lock on the object (advisory; between processes and between threads of
    // one process alike, since every view has its own open file).
    void LockExclusive();
    bool TryLockShared();
    void Unlock();

private:
    // Opens the named object and checks owner and size; the descriptor, or -1 with the result.
    static int openChecked(const std::string& objectName, std::int64_t length, std::int64_t required,
                           OpenResult& result, std::uint64_t& device, std::uint64_t& inode);
    bool map(std::int64_t length, bool populate);

    int fd_ = -1;
    std::uint8_t* data_ = nullptr;
    std::int64_t length_ = 0;
    std::string objectName_;  // for Reopen: the name and the object it denoted when opened
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
};

}  // namespace platform
