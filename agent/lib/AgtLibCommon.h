// Conversions between the text forms the console speaks (WWN, MAC, FC port
// id, LUN, PCI function) and the raw values of the driver records, and the
// validators the JSON entry points apply before any lookup. Plain functions
// without state, exported under their plain names (but for the few marked
// as the library's own).
//
// Functions that write into a caller's buffer take its size, never write
// past it and always terminate what they write (a null buffer or a size of 0
// or less gets nothing). Parsers stop at the text's terminator and never
// overflow: a number too large for its field is rejected or, where a field
// keeps only its low byte, reduced to it.
#ifndef AGENT_LIB_AGTLIBCOMMON_H
#define AGENT_LIB_AGTLIBCOMMON_H

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <ctime>  // hbaapi.h uses struct tm without including it
#include <string>

#include <hbaapi.h>

#include "AgtLibExport.h"
#include "qvt_defs.h"

AGT_EXPORTS_BEGIN

// ---- Text forms produced --------------------------------------------------

// "%02X:%02X:...": 23 characters of upper-case hex, bytes in storage order,
// cut to the buffer.
void wwn_to_str(const uint8_t *wwn, char *buf, int size);

// The same text as wwn_to_str, as a new string.
std::string hba_wwn_to_std_str(HBA_WWN wwn);

// "%02X:%02X:%02X:%02X:%02X:%02X": 17 characters of upper-case hex, cut to
// the buffer.
void mac_to_str(const uint8_t *mac, char *buf, int size);

// FC port id held in the first three bytes of the field, domain first:
// "%06X" of those bytes (the fourth is ignored); 0 gives "--".
std::string fcid_to_str(uint32_t fcid);

// As fcid_to_str for a non-zero id; 0 gives "Loopback" when loopback is set,
// else "--".
std::string fcid_to_str_port(uint32_t fcid, uint32_t loopback);

std::string uint32_to_str(uint32_t value);  // "%u"
std::string uint64_to_str(uint64_t value);  // "%llu"
std::string int64_to_str(int64_t value);    // "%lld"
std::string ctr64_to_str(int64_t value);    // a 64-bit counter, shown signed

// "%02x%02x-%02x%02x-%02x%02x-%02x%02x" of the LUN's 8 bytes in storage
// order: 19 characters of lower-case hex, cut to size.
void convertLunToString(uint64_t lun, char *buf, uint32_t size);

// 16 upper-case hex digits of 8 bytes, no separator, cut to the buffer.
void get_hexString_from_64bit(const uint8_t *bytes, char *buf, int size);

// ---- Texts parsed ----------------------------------------------------------

// Reads "%X:%X:%X:%X:%X:%X:%X:%X" into 8 bytes: each field is a hex number of
// any length and case whose low byte becomes the WWN byte. Fields from the
// first one that does not scan on are 0 (a null or empty text gives 0s).
void get_raw_wwn_from_str(const char *text, uint8_t *wwn);
void get_qvtl_wwn_from_str(const char *text, wwn_t *wwn);

// Reads the text form of convertLunToString (at most 2 hex digits a field)
// into the LUN's bytes in storage order; fields not scanned give 0 bytes,
// and all 8 bytes are written. Nothing happens for a null text or output.
// size is not used: the text is read up to its terminator.
void convertStringToLun(const char *text, uint32_t size, uint64_t *lun);

// Reads 16 hex digits ("%02X" eight times) into 8 bytes; bytes not scanned
// are 0.
void get_64bit_from_hexString(const char *text, uint8_t *bytes);

// The function number of a valid PCI function text (validatePciFn), else -1.
int getPciFn(const std::string &text);

// ---- Validators: 0 valid, 1 invalid (errors logged at level 4) ------------

// Valid when length is 0 or equals the text's length and every character is
// a hex digit.
int validateHexString(const std::string &text, size_t length);

// 23 characters that leave exactly 16 hex digits once every ':' is removed.
int validateWWN(std::string text);

// 17 characters that leave exactly 12 hex digits once every ':' is removed.
int validateMAC(std::string text);

// True for the canonical "adapter/port/function" text: three decimal ints
// that print back ("%d/%d/%d") exactly as the text, at most 15 characters.
// Numbers out of int range are rejected.
bool validatePciFn(const std::string &text);

// ---- Other helpers -----------------------------------------------------------

// Removes every occurrence of key from str, in place.
void EraseChar(std::string &str, char key);

// Zeroes *st and fills it with stat(2). False for a null argument or when
// stat fails.
bool agtGetFileStat(const char *path, struct stat *st);

// Prints count bytes as "%02X" to standard output, a blank after every group
// of groupSize bytes when groupSize is not 0.
void PrintHexString(const uint8_t *bytes, int count, int groupSize);
void PrintWWN(const uint8_t *wwn);

// Prints the 32 bytes of an FC-4 type bitmap as " %02X" to standard output;
// buf is not written.
void fc4_to_str(const uint8_t *bitmap, char *buf, int size);

// Byte 0 = low byte of start, byte i = i for i = 1..7.
void fillDummyWwn(HBA_WWN *wwn, uint32_t start);

AGT_EXPORTS_END

// ---- The library's own ---------------------------------------------------------

// The text forms of a wwn_t or mac_t value, as wwn_to_str and mac_to_str
// write them from its bytes.
void wwn_to_str(const wwn_t &wwn, char *buf, int size);
void mac_to_str(const mac_t &mac, char *buf, int size);

// True for a LUN text as the library writes it: four groups of four
// hexadecimal digits joined by "-" (either case), 19 characters.
bool agtIsLunText(const std::string &text);

// Display speed: 99999 for QVT_PORT_SPEED_UNKNOWN, 0 for QVT_PORT_SPEED_AUTO,
// otherwise the value itself (the speed in Gbit/s).
int getSpeedValueFromEnum(qvt_port_speed_t speed);

#endif
