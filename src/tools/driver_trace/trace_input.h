// Where the decoder's bytes come from: a bounded, positioned reader, so that
// the decoder reads only what it prints and tests and the fuzzer can hand it
// memory instead of a file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvttrc {

class TraceInput {
public:
    virtual ~TraceInput() = default;
    // Returns the input's size in bytes as its owner reports it.
    virtual uint64_t size() = 0;
    // Copies up to len bytes from offset into buf; returns how many were
    // copied (fewer at the end of the input or on a read error).
    virtual size_t read_at(uint64_t offset, uint8_t *buf, size_t len) = 0;
};

// Bytes held in memory. The reported size may differ from the bytes held
// (reads past the bytes held come up short), which lets tests and the fuzzer
// present a short buffer as a file of any size.
class MemoryTraceInput : public TraceInput {
public:
    MemoryTraceInput(const uint8_t *data, size_t len) : MemoryTraceInput(data, len, len) {}
    MemoryTraceInput(const uint8_t *data, size_t len, uint64_t reported_size)
        : data_(data), len_(len), reported_size_(reported_size)
    {}
    uint64_t size() override { return reported_size_; }
    size_t read_at(uint64_t offset, uint8_t *buf, size_t len) override;

private:
    const uint8_t *data_;
    size_t len_;
    uint64_t reported_size_;
};

// An open file descriptor, which it closes on destruction.
class FdTraceInput : public TraceInput {
public:
    explicit FdTraceInput(int fd) : fd_(fd) {}
    ~FdTraceInput() override;
    FdTraceInput(const FdTraceInput &) = delete;
    FdTraceInput &operator=(const FdTraceInput &) = delete;
    // Returns the size the file system gives, or 0 if it gives none.
    uint64_t size() override;
    size_t read_at(uint64_t offset, uint8_t *buf, size_t len) override;

private:
    int fd_;
};

}  // namespace qvttrc
