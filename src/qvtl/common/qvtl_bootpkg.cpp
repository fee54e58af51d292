// Boot-code package check and loading. The package is read whole into
// memory; every size and offset taken from a header is checked against the
// bytes that are really there before it is used.
#include "qvtl_bootpkg.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>
#include <new>

#include "qvtl_flash.h"
#include "qvtl_md5.h"

namespace {

const size_t kBlock = 512;

// One member's header fields and where its data lies.
struct TarMember {
    std::string name;
    size_t data_off = 0;
    size_t size = 0;
};

size_t round_up(size_t n)
{
    return (n + kBlock - 1) / kBlock * kBlock;
}

// Reads the header at `off`: a whole block with the ustar magic and an octal
// size field (digits up to the first NUL, nothing else), whose data lies
// wholly inside the buffer. False when any of that fails.
bool read_member(const std::vector<uint8_t> &buf, size_t off, TarMember *m)
{
    if (off > buf.size() || buf.size() - off < kBlock)
        return false;
    const uint8_t *h = buf.data() + off;
    if (memcmp(h + 257, "ustar", 5) != 0)
        return false;
    m->name.assign(reinterpret_cast<const char *>(h),
                   strnlen(reinterpret_cast<const char *>(h), 100));
    uint64_t size = 0;
    int digits = 0;
    for (int i = 124; i < 136 && h[i] != '\0'; i++, digits++) {
        if (h[i] < '0' || h[i] > '7')
            return false;
        size = size * 8 + (uint64_t)(h[i] - '0');
    }
    if (digits == 0)
        return false;
    m->data_off = off + kBlock;
    if (size > buf.size() - m->data_off)
        return false;
    m->size = (size_t)size;
    return true;
}

// The member after `m`, at the next block boundary behind its data.
size_t next_offset(const TarMember &m)
{
    return m.data_off + round_up(m.size);
}

// Writes the inner archive to a scratch file in a fresh private directory,
// reads it back into *out and removes both. QVT_STATUS_CREATE_FILE when any
// step fails; nothing is left behind on any path.
qvt_status_t pass_through_scratch(const uint8_t *data, size_t len, std::vector<uint8_t> *out)
{
    const char *tmp = getenv("TMPDIR");
    std::string dir_tmpl = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/qvtpkg.XXXXXX";
    std::vector<char> dir(dir_tmpl.begin(), dir_tmpl.end());
    dir.push_back('\0');
    if (!mkdtemp(dir.data()))
        return QVT_STATUS_CREATE_FILE;
    std::string file_tmpl = std::string(dir.data()) + "/tmp_XXXXXX";
    std::vector<char> file(file_tmpl.begin(), file_tmpl.end());
    file.push_back('\0');
    qvt_status_t st = QVT_STATUS_CREATE_FILE;
    int fd = mkstemp(file.data());
    if (fd >= 0) {
        size_t done = 0;
        while (done < len) {
            ssize_t n = write(fd, data + done, len - done);
            if (n <= 0)
                break;
            done += (size_t)n;
        }
        bool written = done == len;
        if (close(fd) == 0 && written) {
            uint32_t size = 0;
            uint8_t *back = nullptr;
            if (len == 0) {
                out->clear();
                st = QVT_STATUS_OK;
            } else if (qvtl_file_read(file.data(), &size, &back) == QVT_STATUS_OK) {
                if (size == len) {
                    out->assign(back, back + size);
                    st = QVT_STATUS_OK;
                }
                free(back);
            }
        }
        unlink(file.data());
    }
    rmdir(dir.data());
    return st;
}

// Loads a whole user file (not a platform file: it lives in the caller's
// tree). QVT_STATUS_EFOPEN when it cannot be opened or is not a regular file.
qvt_status_t load_file(const char *f, std::vector<uint8_t> *out)
{
    int fd = open(f, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QVT_STATUS_EFOPEN;
    close(fd);
    uint32_t size = 0;
    uint8_t *data = nullptr;
    qvt_status_t st = qvtl_file_read(f, &size, &data);
    if (st == QVT_STATUS_FAILED)
        return QVT_STATUS_BAD_FILE;  // empty or unreadable: no header to read
    if (st != QVT_STATUS_OK)
        return st;
    out->assign(data, data + size);
    free(data);
    return QVT_STATUS_OK;
}

// ---- The control file -------------------------------------------------------

// The control file's lines: each at most 511 characters, a longer one read
// as more lines; `newline` tells whether the line ended with a line feed.
struct Line {
    std::string text;  // without the line feed
    bool newline;
};

std::vector<Line> split_lines(const std::vector<uint8_t> &data)
{
    std::vector<Line> lines;
    size_t i = 0;
    while (i < data.size()) {
        Line l{std::string(), false};
        while (i < data.size() && l.text.size() < 511) {
            char c = (char)data[i++];
            if (c == '\n') {
                l.newline = true;
                break;
            }
            l.text.push_back(c);
        }
        lines.push_back(l);
    }
    return lines;
}

enum Keyword {
    KW_NONE = -1,
    KW_CARDTYPE,
    KW_FIRMWARE,
    KW_OPTROM2,
    KW_OPTROM,
    KW_BOOTOVL,
    KW_PXEOVL,
    KW_FWCFG,
    KW_PORT,
    KW_ASICBLOCK,
    KW_COUNT
};

// Tested in this order: the first one the line contains classifies it.
const char *const kKeywords[KW_COUNT] = {"CARDTYPE", "FIRMWARE", "OPTROM2", "OPTROM",   "BOOTOVL",
                                         "PXEOVL",   "FWCFG",    "PORT",    "ASICBLOCK"};

Keyword classify(const std::string &line)
{
    for (int k = 0; k < KW_COUNT; k++)
        if (line.find(kKeywords[k]) != std::string::npos)
            return (Keyword)k;
    return KW_NONE;
}

// The value behind the first "=", without blanks, tabs and carriage returns.
// False for a line without "=" or a value over 63 characters.
bool line_value(const std::string &line, std::string *value)
{
    size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    value->clear();
    for (size_t i = eq + 1; i < line.size(); i++)
        if (line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            value->push_back(line[i]);
    return value->size() <= 63;
}

// The PORT list: hexadecimal entries separated by ","; each 0..0xFF.
bool parse_ports(const std::string &value, std::vector<uint8_t> *ports)
{
    ports->clear();
    size_t start = 0;
    for (;;) {
        size_t comma = value.find(',', start);
        std::string entry =
            value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (entry.empty() || entry.size() > 8 ||
            entry.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        unsigned long v = strtoul(entry.c_str(), nullptr, 16);
        if (v > 0xFF)
            return false;
        ports->push_back((uint8_t)v);
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

char *name_field(CARD_DATA_T &card, Keyword k)
{
    switch (k) {
    case KW_FIRMWARE:
        return card.firmware_name;
    case KW_OPTROM:
        return card.option_rom_name;
    case KW_OPTROM2:
        return card.option_rom_2_name;
    case KW_BOOTOVL:
        return card.boot_overlay_name;
    case KW_PXEOVL:
        return card.pxe_overlay_name;
    case KW_FWCFG:
        return card.fw_config_name;
    case KW_ASICBLOCK:
        return card.asic_block_name;
    default:
        return nullptr;
    }
}

// The first line: "Version", "=", "3.0.0.0" and nothing else.
qvt_status_t check_version(const std::vector<Line> &lines)
{
    if (lines.empty())
        return QVT_STATUS_BAD_FILE;
    const std::string &first = lines[0].text;
    size_t eq = first.find('=');
    if (eq == std::string::npos || first.compare(0, eq, "Version") != 0 || eq + 1 == first.size())
        return QVT_STATUS_BAD_FILE;
    return first.compare(eq + 1, std::string::npos, QVTL_BOOT_VERSION_TEXT) == 0
               ? QVT_STATUS_OK
               : QVT_STATUS_BOOT_VERSION;
}

qvt_status_t parse_cards(const std::vector<Line> &lines, std::vector<CARD_DATA_T> *cards)
{
    bool open = false;
    bool seen[KW_COUNT] = {};
    auto close_block = [&] {
        if (open && cards->back().port.empty())
            cards->back().port.push_back(0);
        open = false;
    };
    for (size_t i = 1; i < lines.size(); i++) {
        const Line &l = lines[i];
        if (l.text.find('#') != std::string::npos)
            continue;
        if (l.text.empty()) {
            if (l.newline)
                close_block();
            continue;
        }
        Keyword k = classify(l.text);
        if (k == KW_NONE)
            continue;
        std::string value;
        if (!line_value(l.text, &value))
            return QVT_STATUS_BAD_FILE;
        if (k == KW_CARDTYPE && !open) {
            cards->emplace_back();
            cards->back().card_type = (uint32_t)strtoul(value.c_str(), nullptr, 10);
            open = true;
            memset(seen, 0, sizeof seen);
            seen[KW_CARDTYPE] = true;
            continue;
        }
        if (!open || seen[k])
            return QVT_STATUS_FAILED;
        seen[k] = true;
        CARD_DATA_T &card = cards->back();
        if (k == KW_PORT) {
            if (!parse_ports(value, &card.port))
                return QVT_STATUS_BAD_FILE;
        } else {
            snprintf(name_field(card, k), 100, "%s", value.c_str());
        }
    }
    close_block();  // a block still open at the end ends as at a blank line
    return QVT_STATUS_OK;
}

}  // namespace

qvt_status_t qvtl_check_file_contains_tar(const char *f, std::vector<uint8_t> *archive)
{
    if (!f || !archive)
        return QVT_STATUS_EFOPEN;
    try {
        std::vector<uint8_t> pkg;
        qvt_status_t st = load_file(f, &pkg);
        if (st != QVT_STATUS_OK)
            return st;
        TarMember first, digest;
        if (!read_member(pkg, 0, &first))
            return QVT_STATUS_BAD_FILE;
        const uint8_t *data = pkg.data() + first.data_off;
        if (!read_member(pkg, next_offset(first), &digest))
            return QVT_STATUS_BAD_FILE;
        char hash[33];
        qvtl_compute_md5_hash(data, first.size, hash);
        const uint8_t *d = pkg.data() + digest.data_off;
        const uint8_t *tag = static_cast<const uint8_t *>(memmem(d, digest.size, "<hash>", 6));
        if (!tag || (size_t)(d + digest.size - (tag + 6)) < 32 || memcmp(tag + 6, hash, 32) != 0)
            return QVT_STATUS_BAD_FILE;
        if (first.name.find(QVTL_BOOT_CONTROL_FILE) != std::string::npos) {
            archive->swap(pkg);
            return QVT_STATUS_OK;
        }
        std::vector<uint8_t> inner;
        st = pass_through_scratch(data, first.size, &inner);
        if (st == QVT_STATUS_OK)
            archive->swap(inner);
        return st;
    } catch (const std::bad_alloc &) {
        return QVT_STATUS_ENOMEM;
    }
}

qvt_status_t qvtl_populate_flash_data(const std::vector<uint8_t> &archive, qvtl_boot_package *pkg)
{
    if (!pkg)
        return QVT_STATUS_EINVAL;
    pkg->images.clear();
    pkg->cards.clear();
    qvt_status_t st;
    try {
        size_t off = 0;
        bool walked = false;
        for (;;) {
            if (off > archive.size() || archive.size() - off < kBlock)
                break;  // no end block
            if (archive[off] == 0) {
                walked = true;
                break;
            }
            TarMember m;
            if (!read_member(archive, off, &m))
                break;
            IMAGEFILE_DATA_T img;
            img.iname = m.name;
            img.ibuf.assign(archive.begin() + (ptrdiff_t)m.data_off,
                            archive.begin() + (ptrdiff_t)(m.data_off + m.size));
            pkg->images.push_back(std::move(img));
            off = next_offset(m);
        }
        if (!walked || pkg->images.empty() ||
            pkg->images[0].iname.find(QVTL_BOOT_CONTROL_FILE) == std::string::npos) {
            st = QVT_STATUS_BAD_FILE;
        } else {
            std::vector<Line> lines = split_lines(pkg->images[0].ibuf);
            st = check_version(lines);
            if (st == QVT_STATUS_OK)
                st = parse_cards(lines, &pkg->cards);
        }
    } catch (const std::bad_alloc &) {
        st = QVT_STATUS_ENOMEM;
    }
    if (st != QVT_STATUS_OK) {
        pkg->images.clear();
        pkg->cards.clear();
    }
    return st;
}

qvt_status_t qvtl_boot_load_package(const char *f, qvtl_boot_package *pkg)
{
    std::vector<uint8_t> archive;
    qvt_status_t st = qvtl_check_file_contains_tar(f, &archive);
    if (st != QVT_STATUS_OK)
        return st;
    return qvtl_populate_flash_data(archive, pkg);
}

const IMAGEFILE_DATA_T *qvtl_boot_find_image(const qvtl_boot_package &pkg, const char *name)
{
    for (const IMAGEFILE_DATA_T &img : pkg.images)
        if (img.iname == name)
            return &img;
    return nullptr;
}
