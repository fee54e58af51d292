#ifndef QVTL_RECORDS_GUARD_H
#define QVTL_RECORDS_GUARD_H

// The guard of the discovery records (adapters, ports, IOC handles) for a
// library whose calls may run beside a scan or a free of them. A call holds
// the read side for as long as it uses anything found through the records;
// a scan or a free holds the write side. Writers are preferred, so a steady
// stream of calls never keeps a free waiting: a thread must therefore never
// take the read side twice, nor wait for a read side while holding a lock
// that a reader takes inside its hold.

class qvtl_records_read_guard {
public:
    qvtl_records_read_guard();
    ~qvtl_records_read_guard();
    qvtl_records_read_guard(const qvtl_records_read_guard &) = delete;
    qvtl_records_read_guard &operator=(const qvtl_records_read_guard &) = delete;
};

class qvtl_records_write_guard {
public:
    qvtl_records_write_guard();
    ~qvtl_records_write_guard();
    qvtl_records_write_guard(const qvtl_records_write_guard &) = delete;
    qvtl_records_write_guard &operator=(const qvtl_records_write_guard &) = delete;
};

// The read side when it is free at once; `held()` says whether it was.
// For code that runs under another lock: a scan or free under way (or
// waiting) means the records it would read are going away.
class qvtl_records_try_read {
public:
    qvtl_records_try_read();
    ~qvtl_records_try_read();
    bool held() const { return held_; }
    qvtl_records_try_read(const qvtl_records_try_read &) = delete;
    qvtl_records_try_read &operator=(const qvtl_records_try_read &) = delete;

private:
    bool held_;
};

#endif  // QVTL_RECORDS_GUARD_H
