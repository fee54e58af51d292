// Contents of the statistics descriptor tables declared in qvtl_stats_nvpair.h.
//
// Pure data. Row counts come from the row arrays themselves, and the header
// fixes each array's length, so a row added or lost here fails to compile.
// Runs of identical record rows that differ only in an array index are
// generated from their start offset and stride.
#include "qvtl_stats_nvpair.h"

// Pure data, laid out as tables by hand.
// clang-format off
// Counter rows of a plain record.
#define QVTL_U32(text, off, id) {QVTL_STRUCT, QVTL_UINT32, text, off, id, nullptr}
// The second tag sets the width of the value found at off, so 64-bit rows step their offsets by 8
// where 32-bit rows step by 4. The closing nullptr marks a leaf: a counter has no table below it.
// The offset is a literal counted from the start of the enclosing record, so it has to be worked
// out again by hand when a member before it changes.
#define QVTL_U64(text, off, id) {QVTL_STRUCT, QVTL_UINT64, text, off, id, nullptr}
// An embedded record or union: no id of its own, its counters come from its table.
#define QVTL_REC(text, off, tbl) {QVTL_STRUCT, QVTL_STRUCT, text, off, 0, &tbl}
// Differs from the record row only in its second tag, which says that the members of tbl overlap
// instead of following one another. The first tag stays QVTL_STRUCT because it describes the table
// holding this row, not the thing the row points to. Only the address of tbl is stored, so tbl
// needs a declaration before this point but not a definition.
#define QVTL_UNI(text, off, tbl) {QVTL_STRUCT, QVTL_UNION, text, off, 0, &tbl}
// A member of a union table: every member starts at the union's first byte.
#define QVTL_MEMBER(text, tbl) {QVTL_UNION, QVTL_STRUCT, text, 0, 0, &tbl}

// The row array must be called name plus _desc and be a true array in scope: the count is the size
// of the whole array divided by the size of one row, which would go wrong on a pointer. The result
// is a constant, so the tables need no start-up code. The count covers direct rows only, so an
// embedded record adds one, however many counters it holds.
#define QVTL_TABLE(name, sname)                                                               \
    const qvtl_stats_t name = {static_cast<int32_t>(sizeof(name##_desc) / sizeof(name##_desc[0])), \
                               sname, name##_desc}

// M(k) for k = 0 .. N-1, with k a plain literal so that rows can stringize it.
#define QVTL_REPEAT_8(M) M(0) M(1) M(2) M(3) M(4) M(5) M(6) M(7)
// Nothing is put between the expansions, so M has to supply the comma that ends its own row. The
// first eight come from the smaller macro, which keeps the indexes in rising order: 0 to 7, then 8
// to 15.
#define QVTL_REPEAT_16(M) QVTL_REPEAT_8(M) M(8) M(9) M(10) M(11) M(12) M(13) M(14) M(15)
// The indexes are written out because #k turns the argument's spelling into text: M(63) gives the
// label "[63]" and the offset factor 63 from the same token. An expression such as 62+1 would give
// the right offset but the label "[62+1]". Two uses of this macro supply 128 of the rows in
// qvtl_rzn_stats_desc.
#define QVTL_REPEAT_64(M)                                                                  \
    QVTL_REPEAT_16(M) M(16) M(17) M(18) M(19) M(20) M(21) M(22) M(23) M(24) M(25) M(26)    \
    M(27) M(28) M(29) M(30) M(31) M(32) M(33) M(34) M(35) M(36) M(37) M(38) M(39) M(40)    \
    M(41) M(42) M(43) M(44) M(45) M(46) M(47) M(48) M(49) M(50) M(51) M(52) M(53) M(54)    \
    M(55) M(56) M(57) M(58) M(59) M(60) M(61) M(62) M(63)

// IOC, FC port, logical, virtual and remote port, nexus, QoS, FCoE,
// authentication and virtual-fabric statistics.

const qvtl_stats_desc_t qvtl_qvt_ioc_drv_stats_desc[] = {
    QVTL_U32("Mailbox interrupts", 0, 1201),
    QVTL_U32("Enable events", 4, 1202),
    QVTL_U32("Disable events", 8, 1203),
    QVTL_U32("Heartbeat failures", 12, 1204),
    QVTL_U32("Firmware boots", 16, 1205),
    QVTL_U32("Stats timeouts", 20, 1206),
    QVTL_U32("Heart-beat count", 24, 1207),
    QVTL_U32("Disable requests", 28, 1208),
    QVTL_U32("Enable requests", 32, 1209),
    QVTL_U32("Disable replies", 36, 1210),
    QVTL_U32("Enable replies", 40, 1211),
};
// Eleven 32-bit rows end at byte 44. The table that embeds this one puts its next record at 48, so
// up to one more 32-bit counter would fit before that record had to move.
QVTL_TABLE(qvtl_qvt_ioc_drv_stats, "qvt_ioc_drv_stats_t");

// The firmware table is defined much further down, which works because the row stores only its
// address and the header has already declared it. Offsets add up along the path: "Unknown
// Requests" lies at 20 in the firmware record, hence at 48 + 20 = 68 here. Bytes 44 to 47 lie
// between the two records and have no row.
const qvtl_stats_desc_t qvtl_qvt_ioc_stats_desc[] = {
    QVTL_REC("driver IOC stats", 0, qvtl_qvt_ioc_drv_stats),
    QVTL_REC("firmware IOC stats", 48, qvtl_qvt_fw_ioc_stats),
};
// The count is 2, although 11 + 6 = 17 counters hang below. Code that wants the counters has to
// follow the table pointers of the two rows.
QVTL_TABLE(qvtl_qvt_ioc_stats, "qvt_ioc_stats_t");

// Rows stand in memory order, not in id order. "Tx LIP_F7F7" has id 1433 but sits at offset 32,
// between ids 1404 and 1437, so neither the position nor the offset of a row can be computed from
// its id. Keep an existing id with its counter when rows move.
const qvtl_stats_desc_t qvtl_qvt_port_fc_stats_desc[] = {
    QVTL_U64("Seconds since stats is reset", 0, 1401),
    QVTL_U64("Tx frames", 8, 1402),
    QVTL_U64("Tx words", 16, 1403),
    QVTL_U64("Tx LIP", 24, 1404),
    QVTL_U64("Tx LIP_F7F7", 32, 1433),
    QVTL_U64("Tx LIP_F8F7", 40, 1434),
    QVTL_U64("Tx ARB F0", 48, 1437),
    QVTL_U64("Tx NOS", 56, 1405),
    QVTL_U64("Tx OLS", 64, 1406),
    QVTL_U64("Tx LR", 72, 1407),
    QVTL_U64("Tx LRR", 80, 1408),
    QVTL_U64("Rx frames", 88, 1409),
    QVTL_U64("Rx words", 96, 1410),
    QVTL_U64("Rx LIP", 104, 1411),
    QVTL_U64("Rx LIP_F7F7", 112, 1435),
    QVTL_U64("Rx LIP_F8F7", 120, 1436),
    QVTL_U64("Rx ARB F0", 128, 1438),
    QVTL_U64("Rx NOS", 136, 1412),
    QVTL_U64("Rx OLS", 144, 1413),
    QVTL_U64("Rx LR", 152, 1414),
    QVTL_U64("Rx LRR", 160, 1415),
    QVTL_U64("Rx CRC err frames", 168, 1416),
    QVTL_U64("Rx CRC err good EOF frames", 176, 1417),
    QVTL_U64("Rx undersized frames", 184, 1418),
    QVTL_U64("Rx oversized frames", 192, 1419),
    QVTL_U64("Rx frames with bad EOF", 200, 1420),
    QVTL_U64("Errored frames", 208, 1421),
    QVTL_U64("Dropped frames", 216, 1422),
    QVTL_U64("Link Failure (LF) count", 224, 1423),
    QVTL_U64("Loss of sync count", 232, 1424),
    QVTL_U64("Loss of signal count", 240, 1425),
    QVTL_U64("Primitive sequence protocol err.", 248, 1426),
    QVTL_U64("Invalid ordered sets", 256, 1427),
    QVTL_U64("Encoding err nonframe_8b10b", 264, 1428),
    QVTL_U64("Encoding err frame_8b10b", 272, 1429),
    QVTL_U64("BBCR Frames Lost", 280, 1430),
    QVTL_U64("BBCR RRDYs Lost", 288, 1431),
    QVTL_U64("BBCR Link Resets", 296, 1432),
    QVTL_U64("BBCR Frame loss intrs", 304, 1440),
    QVTL_U64("BBCR Rrdy loss intrs", 312, 1441),
    QVTL_U64("Loop timeouts", 320, 1439),
};
// Forty-one rows of 8 bytes cover 328 bytes without a gap. This record is one of two that share
// the same storage in the port statistics union.
QVTL_TABLE(qvtl_qvt_port_fc_stats, "qvt_port_fc_stats_t");

// The first row matches the first row of the FC port table in text, width and offset, so the
// seconds since reset are found at byte 0 whichever of the two layouts is in use. From byte 8 on
// the two layouts have nothing in common. Here ids and offsets run together: id = 1601 + offset /
// 8, so "Tx bytes" at 64 is 1609.
const qvtl_stats_desc_t qvtl_qvt_port_eth_stats_desc[] = {
    QVTL_U64("Seconds since stats is reset", 0, 1601),
    QVTL_U64("Frames bytes", 8, 1602),
    QVTL_U64("Frames 65-127 bytes", 16, 1603),
    QVTL_U64("Frames 128-255 bytes", 24, 1604),
    QVTL_U64("Frames 256-511 bytes", 32, 1605),
    QVTL_U64("Frames 512-1023 bytes", 40, 1606),
    QVTL_U64("Frames 1024-1518 bytes", 48, 1607),
    QVTL_U64("Frames 1519-1522 bytes", 56, 1608),
    QVTL_U64("Tx bytes", 64, 1609),
    QVTL_U64("Tx packets", 72, 1610),
    QVTL_U64("Tx multicast packets", 80, 1611),
    QVTL_U64("Tx broadcast packets", 88, 1612),
    QVTL_U64("Tx control frame", 96, 1613),
    QVTL_U64("Tx drops", 104, 1614),
    QVTL_U64("Tx jabber", 112, 1615),
    QVTL_U64("Tx FCS errors", 120, 1616),
    QVTL_U64("Tx fragments", 128, 1617),
    QVTL_U64("Rx bytes", 136, 1618),
    QVTL_U64("Rx packets", 144, 1619),
    QVTL_U64("Rx multicast packets", 152, 1620),
    QVTL_U64("Rx broadcast packets", 160, 1621),
    QVTL_U64("Rx control frames", 168, 1622),
    QVTL_U64("Rx unknown opcode", 176, 1623),
    QVTL_U64("Rx drops", 184, 1624),
    QVTL_U64("Rx jabber", 192, 1625),
    QVTL_U64("Rx FCS errors", 200, 1626),
    QVTL_U64("Rx alignment errors", 208, 1627),
    QVTL_U64("Rx frame len errors", 216, 1628),
    QVTL_U64("Rx code errors", 224, 1629),
    QVTL_U64("Rx fragments", 232, 1630),
    QVTL_U64("Rx pause", 240, 1631),
    QVTL_U64("Rx zero pause", 248, 1632),
    QVTL_U64("Tx pause", 256, 1633),
    QVTL_U64("Tx zero pause", 264, 1634),
    QVTL_U64("Rx FCoE pause", 272, 1635),
    QVTL_U64("Rx FCoE zero pause", 280, 1636),
    QVTL_U64("Tx FCoE pause", 288, 1637),
    QVTL_U64("Tx FCoE zero pause", 296, 1638),
    QVTL_U64("Rx iSCSI pause", 304, 1639),
    QVTL_U64("Rx iSCSI zero pause", 312, 1640),
    QVTL_U64("Tx iSCSI pause", 320, 1641),
    QVTL_U64("Tx iSCSI zero pause", 328, 1642),
};
// Forty-two rows make 336 bytes, 8 more than the FC layout, so this member sets the least size a
// buffer for the union can have.
QVTL_TABLE(qvtl_qvt_port_eth_stats, "qvt_port_eth_stats_t");

// Both members describe the same bytes, and no row says which one is valid; the reader has to know
// the port's mode from elsewhere. The word at offset 8 is "Tx frames" when read as fc and "Frames
// bytes" when read as eth, so walking both members would report one of them with meaningless
// labels.
const qvtl_stats_desc_t qvtl_qvt_port_stats_desc[] = {
    QVTL_MEMBER("fc", qvtl_qvt_port_fc_stats),
    QVTL_MEMBER("eth", qvtl_qvt_port_eth_stats),
};
QVTL_TABLE(qvtl_qvt_port_stats, "qvt_port_stats_t");

// Offsets step by 4 and ids by 1, giving id = 4001 + offset / 4: "FLOGIs received" at 28 is 4008.
// The eleven rows end at byte 44.
const qvtl_stats_desc_t qvtl_qvt_vf_stats_desc[] = {
    QVTL_U32("Num FLOGIs sent", 0, 4001),
    QVTL_U32("FLOGI response errors", 4, 4002),
    QVTL_U32("FLOGI accept errors", 8, 4003),
    QVTL_U32("FLOGI accepts received", 12, 4004),
    QVTL_U32("FLOGI rejects received", 16, 4005),
    QVTL_U32("Unknown responses for FLOGI", 20, 4006),
    QVTL_U32("Alloc waits before FLOGI sent", 24, 4007),
    QVTL_U32("FLOGIs received", 28, 4008),
    QVTL_U32("Incoming FLOGIs rejected", 32, 4009),
    QVTL_U32("Fabric online notifications", 36, 4010),
    QVTL_U32("Fabric offline notifications", 40, 4011),
};
// The second argument is plain text kept in the table. The compiler does not compare it with a
// real type name, so a renamed record needs this string changed by hand.
QVTL_TABLE(qvtl_qvt_vf_stats, "qvt_vf_stats_t");

// One description serves two directions, so the labels name neither. The direction comes from the
// row that embeds this table, and a change here alters both the received and the sent half of the
// authentication statistics.
const qvtl_stats_desc_t qvtl_auth_proto_stats_desc[] = {
    QVTL_U32("auth_rjts", 0, 4201),
    QVTL_U32("auth_negs", 4, 4202),
    QVTL_U32("auth_dones", 8, 4203),
    QVTL_U32("dhchap_challenges", 12, 4204),
    QVTL_U32("dhchap_replies", 16, 4205),
    QVTL_U32("dhchap_successes", 20, 4206),
};
QVTL_TABLE(qvtl_auth_proto_stats, "auth_proto_stats_t");

// The protocol table is used twice, 24 bytes apart. "auth_dones" is at 8 + 8 = 16 for Rx and at 32
// + 8 = 40 for Tx, with id 4203 both times. An id alone therefore does not identify a counter
// here; the enclosing row is needed too.
const qvtl_stats_desc_t qvtl_qvt_auth_stats_desc[] = {
    QVTL_U32("authentication failures", 0, 4401),
    QVTL_U32("authentication successes", 4, 4402),
    QVTL_REC("Rx protocol stats", 8, qvtl_auth_proto_stats),
    QVTL_REC("Tx protocol stats", 32, qvtl_auth_proto_stats),
};
// The described data ends at 32 + 24 = 56 bytes. A seventh protocol counter would push the Tx
// record from 32 to 36 and the end to 64, since it would be added once for each direction.
QVTL_TABLE(qvtl_qvt_auth_stats, "qvt_auth_stats_t");

// The ten rows for rnnid and rsnn_nn have ids 4653 to 4662 but lie at offsets 120 to 156, ahead of
// id 4631 at 160. Offsets have to follow the record's layout, while ids are free to follow another
// order, so do not sort these rows by id.
const qvtl_stats_desc_t qvtl_qvt_lport_stats_desc[] = {
    QVTL_U32("ns_plogi_sent", 0, 4601),
    QVTL_U32("ns_plogi_rsp_err", 4, 4602),
    QVTL_U32("ns_plogi_acc_err", 8, 4603),
    QVTL_U32("ns_plogi_accepts", 12, 4604),
    QVTL_U32("NS command rejects", 16, 4605),
    QVTL_U32("ns_plogi_unknown_rsp", 20, 4606),
    QVTL_U32("ns_plogi_alloc_wait", 24, 4607),
    QVTL_U32("NS command retries", 28, 4608),
    QVTL_U32("NS command timeouts", 32, 4609),
    QVTL_U32("ns_rspnid_sent", 36, 4610),
    QVTL_U32("ns_rspnid_accepts", 40, 4611),
    QVTL_U32("ns_rspnid_rsp_err", 44, 4612),
    QVTL_U32("ns_rspnid_rejects", 48, 4613),
    QVTL_U32("ns_rspnid_alloc_wait", 52, 4614),
    QVTL_U32("ns_rftid_sent", 56, 4615),
    QVTL_U32("ns_rftid_accepts", 60, 4616),
    QVTL_U32("ns_rftid_rsp_err", 64, 4617),
    QVTL_U32("ns_rftid_rejects", 68, 4618),
    QVTL_U32("ns_rftid_alloc_wait", 72, 4619),
    QVTL_U32("ns_rffid_sent", 76, 4620),
    QVTL_U32("ns_rffid_accepts", 80, 4621),
    QVTL_U32("ns_rffid_rsp_err", 84, 4622),
    QVTL_U32("ns_rffid_rejects", 88, 4623),
    QVTL_U32("ns_rffid_alloc_wait", 92, 4624),
    QVTL_U32("ns_gidft_sent", 96, 4625),
    QVTL_U32("ns_gidft_accepts", 100, 4626),
    QVTL_U32("ns_gidft_rsp_err", 104, 4627),
    QVTL_U32("ns_gidft_rejects", 108, 4628),
    QVTL_U32("ns_gidft_unknown_rsp", 112, 4629),
    QVTL_U32("ns_gidft_alloc_wait", 116, 4630),
    QVTL_U32("ns_rnnid_sent", 120, 4653),
    QVTL_U32("ns_rnnid_accepts", 124, 4654),
    QVTL_U32("ns_rnnid_rsp_err", 128, 4655),
    QVTL_U32("ns_rnnid_rejects", 132, 4656),
    QVTL_U32("ns_rnnid_alloc_wait", 136, 4657),
    QVTL_U32("ns_rsnn_nn_sent", 140, 4658),
    QVTL_U32("ns_rsnn_nn_accepts", 144, 4659),
    QVTL_U32("ns_rsnn_nn_rsp_err", 148, 4660),
    QVTL_U32("ns_rsnn_nn_rejects", 152, 4661),
    QVTL_U32("ns_rsnn_nn_alloc_wait", 156, 4662),
    QVTL_U32("MS command retries", 160, 4631),
    QVTL_U32("MS command timeouts", 164, 4632),
    QVTL_U32("ms_plogi_sent", 168, 4633),
    QVTL_U32("ms_plogi_rsp_err", 172, 4634),
    QVTL_U32("ms_plogi_acc_err", 176, 4635),
    QVTL_U32("ms_plogi_accepts", 180, 4636),
    QVTL_U32("MS command rejects", 184, 4637),
    QVTL_U32("ms_plogi_unknown_rsp", 188, 4638),
    QVTL_U32("ms_plogi_alloc_wait", 192, 4639),
    QVTL_U32("Num of RSCN received", 196, 4640),
    QVTL_U32("Num portid format RSCN rcvd", 200, 4641),
    QVTL_U32("Unsolicited recv frames", 204, 4642),
    QVTL_U32("Dropped received frames", 208, 4643),
    QVTL_U32("Received plogi", 212, 4644),
    QVTL_U32("Received prli", 216, 4645),
    QVTL_U32("Received adisc", 220, 4646),
    QVTL_U32("Received prlo", 224, 4647),
    QVTL_U32("Received logo", 228, 4648),
    QVTL_U32("Received rpsc", 232, 4649),
    QVTL_U32("Received unhandled ELS", 236, 4650),
    QVTL_U32("Rport plogi retry timeout cnt", 240, 4651),
    QVTL_U32("Rport deletes due to plogi max retries", 244, 4652),
};
// Sixty-two rows of 4 bytes give 248, the exact offset at which the virtual port's own counters
// begin. Growing this record means shifting every later offset in the virtual port table as well.
QVTL_TABLE(qvtl_qvt_lport_stats, "qvt_lport_stats_t");

// The logical port record comes first at offset 0, so its counters have the same offsets in both
// records: "Received plogi" is at 212 in either. The virtual port's own counters start at 248,
// straight after it, and end at byte 324.
const qvtl_stats_desc_t qvtl_qvt_vport_stats_desc[] = {
    QVTL_REC("base class stats", 0, qvtl_qvt_lport_stats),
    QVTL_U32("num fdisc sent", 248, 4802),
    QVTL_U32("fdisc accepts", 252, 4803),
    QVTL_U32("fdisc retries", 256, 4804),
    QVTL_U32("fdisc timeouts", 260, 4805),
    QVTL_U32("fdisc response error", 264, 4806),
    QVTL_U32("bad fdisc accepts", 268, 4807),
    QVTL_U32("fdisc rejects", 272, 4808),
    QVTL_U32("fdisc_unknown_rsp", 276, 4809),
    QVTL_U32("fdisc req alloc wait", 280, 4810),
    QVTL_U32("logo req alloc wait", 284, 4811),
    QVTL_U32("logo sent", 288, 4812),
    QVTL_U32("logo accepts", 292, 4813),
    QVTL_U32("logo rejects", 296, 4814),
    QVTL_U32("logo rsp errors", 300, 4815),
    QVTL_U32("logo rsp unknown errors", 304, 4816),
    QVTL_U32("fabric does not support npiv", 308, 4817),
    QVTL_U32("offline events from fab SM", 312, 4818),
    QVTL_U32("online events from fab SM", 316, 4819),
    QVTL_U32("cleanup request from fab SM", 320, 4820),
};
// Twenty rows: one embedded record and 19 counters of its own. The 62 logical port counters are
// reached through the first row and are not part of this count.
QVTL_TABLE(qvtl_qvt_vport_stats, "qvt_vport_stats_t");

// Labels have the form "state: event", so the same event shows up once for each state in which it
// is counted. "IOC down" is used both ways: as an event in "online: IOC down events" at 52 and as
// a state in "IOC down: online events" at 140. Someone who wants the total for one event has to
// add rows from several groups.
const qvtl_stats_desc_t qvtl_qvt_rport_hal_stats_desc[] = {
    QVTL_U32("uninit: create events", 0, 5001),
    QVTL_U32("uninit: exception events", 4, 5002),
    QVTL_U32("created: online events", 8, 5003),
    QVTL_U32("created: delete events", 12, 5004),
    QVTL_U32("created: IOC down", 16, 5005),
    QVTL_U32("created: exception events", 20, 5006),
    QVTL_U32("fw create: f/w responses", 24, 5007),
    QVTL_U32("fw create: delete events", 28, 5008),
    QVTL_U32("fw create: offline events", 32, 5009),
    QVTL_U32("fw create: IOC down", 36, 5010),
    QVTL_U32("fw create: exception", 40, 5011),
    QVTL_U32("online: offline events", 44, 5012),
    QVTL_U32("online: delete events", 48, 5013),
    QVTL_U32("online: IOC down events", 52, 5014),
    QVTL_U32("online: exception events", 56, 5015),
    QVTL_U32("fw delete: fw responses", 60, 5016),
    QVTL_U32("fw delete: delete events", 64, 5017),
    QVTL_U32("fw delete: IOC down events", 68, 5018),
    QVTL_U32("fw delete: exception", 72, 5019),
    QVTL_U32("offline: delete events", 76, 5020),
    QVTL_U32("offline: online events", 80, 5021),
    QVTL_U32("offline: IOC down events", 84, 5022),
    QVTL_U32("offline: exception events", 88, 5023),
    QVTL_U32("delete: fw responses", 92, 5024),
    QVTL_U32("delete: IOC down events", 96, 5025),
    QVTL_U32("delete: exception events", 100, 5026),
    QVTL_U32("delete pend: fw responses", 104, 5027),
    QVTL_U32("delete pend: IOC downs", 108, 5028),
    QVTL_U32("delete pend: exceptions", 112, 5029),
    QVTL_U32("off-pending: fw responses", 116, 5030),
    QVTL_U32("off-pending: deletes", 120, 5031),
    QVTL_U32("off-pending: IOC downs", 124, 5032),
    QVTL_U32("off-pending: exceptions", 128, 5033),
    QVTL_U32("IOC down: offline events", 132, 5034),
    QVTL_U32("IOC down: delete events", 136, 5035),
    QVTL_U32("IOC down: online events", 140, 5036),
    QVTL_U32("IOC down: exceptions", 144, 5037),
};
// Thirty-seven rows take 148 bytes. The record is embedded last in the remote port statistics, so
// a counter added at its end moves nothing else in that table.
QVTL_TABLE(qvtl_qvt_rport_hal_stats, "qvt_rport_hal_stats_t");

// The ADISC and RPSC groups keep both directions apart through wording alone: "recvd ADISC
// rejects" at 44 belongs to requests sent, "ADISC rejected by us" at 60 to requests received. The
// 28 counters fill bytes 0 to 111, and the embedded record follows directly at 112.
const qvtl_stats_desc_t qvtl_qvt_rport_stats_desc[] = {
    QVTL_U32("remote port offline count", 0, 5201),
    QVTL_U32("remote port online count", 4, 5202),
    QVTL_U32("RSCN affecting rport", 8, 5203),
    QVTL_U32("plogis sent", 12, 5204),
    QVTL_U32("plogi accepts", 16, 5205),
    QVTL_U32("plogi timeouts", 20, 5206),
    QVTL_U32("rcvd plogi rejects", 24, 5207),
    QVTL_U32("local failure", 28, 5208),
    QVTL_U32("plogis rcvd", 32, 5209),
    QVTL_U32("inbound PRLIs", 36, 5210),
    QVTL_U32("ADISCs received", 40, 5211),
    QVTL_U32("recvd ADISC rejects", 44, 5212),
    QVTL_U32("ADISC requests sent", 48, 5213),
    QVTL_U32("ADISC accepted by rport", 52, 5214),
    QVTL_U32("ADISC failed no response", 56, 5215),
    QVTL_U32("ADISC rejected by us", 60, 5216),
    QVTL_U32("logos sent", 64, 5217),
    QVTL_U32("LOGO accepts from rport", 68, 5218),
    QVTL_U32("LOGO failures", 72, 5219),
    QVTL_U32("LOGO rejects from rport", 76, 5220),
    QVTL_U32("LOGO from remote port", 80, 5221),
    QVTL_U32("RPSC received", 84, 5222),
    QVTL_U32("recvd RPSC rejects", 88, 5223),
    QVTL_U32("RPSC requests sent", 92, 5224),
    QVTL_U32("RPSC accepted by rport", 96, 5225),
    QVTL_U32("RPSC failed no response", 100, 5226),
    QVTL_U32("RPSC rejected by us", 104, 5227),
    QVTL_U32("LS RJT with insuff resources", 108, 5228),
    QVTL_REC("QVT rport stats", 112, qvtl_qvt_rport_hal_stats),
};
// The described data ends at 112 + 148 = 260 bytes. The deepest counter, "IOC down: exceptions",
// lies at 112 + 144 = 256.
QVTL_TABLE(qvtl_qvt_rport_stats, "qvt_rport_stats_t");

// Six 32-bit counters in 24 bytes. The FC port table has rows with similar wording, such as link
// failures and loss of sync, but reads them as 64-bit values, so neither table can stand in for
// the other.
const qvtl_stats_desc_t qvtl_qvt_rport_remote_link_stats_desc[] = {
    QVTL_U32("Link Failure Count", 0, 5401),
    QVTL_U32("Loss of Synchronization Count", 4, 5402),
    QVTL_U32("Loss of Signal Count", 8, 5403),
    QVTL_U32("Primitive Sequence Protocol Error Count", 12, 5404),
    QVTL_U32("Invalid Transmission Word Count", 16, 5405),
    QVTL_U32("Invalid CRC Count", 20, 5406),
};
QVTL_TABLE(qvtl_qvt_rport_remote_link_stats, "qvt_rport_remote_link_stats_t");

// Most rows are event tallies, and 32-bit ones, so the eleven of them end at byte 44. The IO
// counters of a nexus are not here; qvtl_qvt_itnim_iostats describes those in a separate record
// with its own ids.
const qvtl_stats_desc_t qvtl_qvt_itnim_stats_desc[] = {
    QVTL_U32("num rport online", 0, 5601),
    QVTL_U32("num rport offline", 4, 5602),
    QVTL_U32("num prli sent out", 8, 5603),
    QVTL_U32("num fcxp alloc waits", 12, 5604),
    QVTL_U32("num prli rsp errors", 16, 5605),
    QVTL_U32("num prli rsp accepts", 20, 5606),
    QVTL_U32("rport is an initiator", 24, 5607),
    QVTL_U32("prli rsp parsing errors", 28, 5608),
    QVTL_U32("num prli rsp rejects", 32, 5609),
    QVTL_U32("num timeouts detected", 36, 5610),
    QVTL_U32("num sler notification from QVT", 40, 5611),
};
QVTL_TABLE(qvtl_qvt_itnim_stats, "qvt_itnim_stats_t");

// Seven counters in 28 bytes. The labels are bare words such as "logos" that also occur in longer
// form in the remote port table, so output that mixes the tables needs the record's name next to
// the label.
const qvtl_stats_desc_t qvtl_qvt_iprp_stats_desc[] = {
    QVTL_U32("offlines", 0, 5801),
    QVTL_U32("onlines", 4, 5802),
    QVTL_U32("rscns", 8, 5803),
    QVTL_U32("plogis", 12, 5804),
    QVTL_U32("logos", 16, 5805),
    QVTL_U32("plogi_timeouts", 20, 5806),
    QVTL_U32("plogi_rejects", 24, 5807),
};
QVTL_TABLE(qvtl_qvt_iprp_stats, "qvt_iprp_stats_t");

// Requests, replies and rejects come in sent and received pairs, so the two halves of a pair are 4
// bytes apart: "FARP reply sent" at 24 and "FARP reply rcvd" at 28. Swapping two such rows'
// offsets would still compile and would silently exchange the directions.
const qvtl_stats_desc_t qvtl_qvt_ipfc_stats_desc[] = {
    QVTL_U32("ARP sent", 0, 6001),
    QVTL_U32("ARP rcvd", 4, 6002),
    QVTL_U32("ARP reply sent", 8, 6003),
    QVTL_U32("ARP reply rcvd", 12, 6004),
    QVTL_U32("FARP sent", 16, 6005),
    QVTL_U32("FARP rcvd", 20, 6006),
    QVTL_U32("FARP reply sent", 24, 6007),
    QVTL_U32("FARP reply rcvd", 28, 6008),
    QVTL_U32("FARP reject sent", 32, 6009),
    QVTL_U32("FARP reject rcvd", 36, 6010),
};
QVTL_TABLE(qvtl_qvt_ipfc_stats, "qvt_ipfc_stats_t");

// These are 32-bit rows, unlike the 64-bit FCoE rows that can occupy the same storage in the FC
// port union. Nine rows use only the first 36 bytes of it.
const qvtl_stats_desc_t qvtl_qvt_qos_stats_desc[] = {
    QVTL_U32("QoS Flogi sent", 0, 9601),
    QVTL_U32("QoS Flogi Acc received", 4, 9602),
    QVTL_U32("QoS Flogi rejects received", 8, 9603),
    QVTL_U32("QoS Flogi retries", 12, 9604),
    QVTL_U32("QoS ELP received", 16, 9605),
    QVTL_U32("QoS ELP Accepted", 20, 9606),
    QVTL_U32("QoS ELP rejected", 24, 9607),
    QVTL_U32("QoS ELP dropped", 28, 9608),
    QVTL_U32("QoS RSCN received", 32, 9609),
};
QVTL_TABLE(qvtl_qvt_qos_stats, "qvt_qos_stats_t");

// The groups run from link events through VLAN discovery, FCF discovery and link services to frame
// counts. The transmit rows list frames before octets while the receive rows list octets first:
// "Tx FCoE unicast frames" is at 192 and its octets at 208, but "Rx FCoE unicast octets" is at 288
// and its frames at 296. Copying the order of one half to the other would mislabel values.
const qvtl_stats_desc_t qvtl_qvt_fcoe_stats_desc[] = {
    QVTL_U64("Seconds since stats reset", 0, 9801),
    QVTL_U64("CEE link up", 8, 9802),
    QVTL_U64("CEE link down", 16, 9803),
    QVTL_U64("FIP link up", 24, 9804),
    QVTL_U64("FIP link down", 32, 9805),
    QVTL_U64("FIP failures", 40, 9806),
    QVTL_U64("Invalid mac assignments", 48, 9807),
    QVTL_U64("Vlan requests", 56, 9808),
    QVTL_U64("Vlan notifications", 64, 9809),
    QVTL_U64("Vlan notification errors", 72, 9810),
    QVTL_U64("Vlan request timeouts", 80, 9811),
    QVTL_U64("Vlan invalids", 88, 9812),
    QVTL_U64("Discovery requests", 96, 9813),
    QVTL_U64("Discovery responses", 104, 9814),
    QVTL_U64("Discovery error frames", 112, 9815),
    QVTL_U64("Discovery unsolicited", 120, 9816),
    QVTL_U64("Discovery timeouts", 128, 9817),
    QVTL_U64("Discovery FCF not avail", 136, 9818),
    QVTL_U64("FIP link service req unsupp.", 144, 9819),
    QVTL_U64("FIP link service req errors", 152, 9820),
    QVTL_U64("FIP logos received", 160, 9821),
    QVTL_U64("Clear virtual link requests", 168, 9822),
    QVTL_U64("FIP operation unsupp.", 176, 9823),
    QVTL_U64("FIP untagged frames", 184, 9824),
    QVTL_U64("Tx FCoE unicast frames", 192, 9825),
    QVTL_U64("Tx FCoE unicast vlan frames", 200, 9826),
    QVTL_U64("Tx FCoE unicast octets", 208, 9827),
    QVTL_U64("Tx FCoE multicast frames", 216, 9828),
    QVTL_U64("Tx FCoE multicast vlan frames", 224, 9829),
    QVTL_U64("Tx FCoE multicast octets", 232, 9830),
    QVTL_U64("Tx FCoE broadcast frames", 240, 9831),
    QVTL_U64("Tx FCoE broadcast vlan frames", 248, 9832),
    QVTL_U64("Tx FCoE broadcast octets", 256, 9833),
    QVTL_U64("Tx timeouts", 264, 9834),
    QVTL_U64("Transmit parity err", 272, 9835),
    QVTL_U64("Transmit FID parity err", 280, 9836),
    QVTL_U64("Rx FCoE unicast octets", 288, 9837),
    QVTL_U64("Rx FCoE unicast frames", 296, 9838),
    QVTL_U64("Rx FCoE unicast vlan frames", 304, 9839),
    QVTL_U64("Rx FCoE multicast octets", 312, 9840),
    QVTL_U64("Rx FCoE multicast frames", 320, 9841),
    QVTL_U64("Rx FCoE multicast vlan frames", 328, 9842),
    QVTL_U64("Rx FCoE broadcast octets", 336, 9843),
    QVTL_U64("Rx FCoE broadcast frames", 344, 9844),
    QVTL_U64("Rx FCoE broadcast vlan frames", 352, 9845),
};
QVTL_TABLE(qvtl_qvt_fcoe_stats, "qvt_fcoe_stats_t");

// The members differ in width as well as meaning. Bytes 0 to 7 are two 32-bit counters when read
// as fcqos, "QoS Flogi sent" and "QoS Flogi Acc received", but a single 64-bit time when read as
// fcoe. Reading the wrong member therefore gives plausible but false numbers, and the choice has
// to come from outside this table.
const qvtl_stats_desc_t qvtl_qvt_fcport_stats_desc[] = {
    QVTL_MEMBER("fcqos", qvtl_qvt_qos_stats),
    QVTL_MEMBER("fcoe", qvtl_qvt_fcoe_stats),
};
// The larger member, fcoe, has 45 rows of 8 bytes, so a buffer for this union needs at least 360
// bytes even when only the 36 bytes of fcqos are wanted.
QVTL_TABLE(qvtl_qvt_fcport_stats, "qvt_fcport_stats_t");

// Totals for nexuses that are gone, going by the "Deleted ITN" prefix of the labels. Some of the
// same events are counted per live nexus in the IO statistics table, where aborts, timeouts and
// clean-ups have other offsets and ids.
const qvtl_stats_desc_t qvtl_qvt_fcpim_del_itn_stats_desc[] = {
    QVTL_U32("Deleted ITN - Aborted IO requests", 0, 10001),
    QVTL_U32("Deleted ITN - IO timeouts", 4, 10002),
    QVTL_U32("Deleted ITN - IO retry for SQ error recovery", 8, 10003),
    QVTL_U32("Deleted ITN - Delayed freeing of IO resources", 12, 10004),
    QVTL_U32("Deleted ITN - Host IO abort requests", 16, 10005),
    QVTL_U32("Deleted ITN - Total IO count", 20, 10006),
    QVTL_U32("Deleted ITN - IO cleaned-up due to IOC down", 24, 10007),
    QVTL_U32("Deleted ITN - TM cleaned-up due to IOC down", 28, 10008),
};
QVTL_TABLE(qvtl_qvt_fcpim_del_itn_stats, "qvt_fcpim_del_itn_stats_t");

// Each value is 32 bits wide, including the two byte totals at 16 and 20, so neither can show more
// than 4,294,967,295 bytes. Code that derives throughput has to sample often enough for that
// range. The rows fall into groups marked by prefix: IO, IT Nexus, TM, LM and SCSI.
const qvtl_stats_desc_t qvtl_qvt_itnim_iostats_desc[] = {
    QVTL_U32("Total IO", 0, 10201),
    QVTL_U32("Data in-bound requests", 4, 10202),
    QVTL_U32("Data out-bound requests", 8, 10203),
    QVTL_U32("Total IO Completions", 12, 10204),
    QVTL_U32("Write data transferred in bytes", 16, 10205),
    QVTL_U32("Read data transferred in bytes", 20, 10206),
    QVTL_U32("Slowpath IO completions", 24, 10207),
    QVTL_U32("IO underrun", 28, 10208),
    QVTL_U32("IO overrun", 32, 10209),
    QVTL_U32("IO Request-Q wait", 36, 10210),
    QVTL_U32("IO Request-Q wait done", 40, 10211),
    QVTL_U32("No free IO tag", 44, 10212),
    QVTL_U32("IO timeouts", 48, 10213),
    QVTL_U32("IO failure due to target offline", 52, 10214),
    QVTL_U32("IO protocol errors", 56, 10215),
    QVTL_U32("IO SBC-3 protection errors", 60, 10216),
    QVTL_U32("fcp-2 error recovery failed", 64, 10217),
    QVTL_U32("Delayed freeing of IO tag", 68, 10218),
    QVTL_U32("Host IO abort requests", 72, 10219),
    QVTL_U32("Host IO abort completions", 76, 10220),
    QVTL_U32("IO clean-up requests", 80, 10221),
    QVTL_U32("IO path tov expired", 84, 10222),
    QVTL_U32("IO abort completions", 88, 10223),
    QVTL_U32("IO cleaned-up due to IOC down", 92, 10224),
    QVTL_U32("IO comp with unknown tags", 96, 10225),
    QVTL_U32("Abort request due to TM command", 100, 10226),
    QVTL_U32("Abort completion due to TM command", 104, 10227),
    QVTL_U32("IT Nexus create requests", 108, 10228),
    QVTL_U32("IT Nexus FW create requests", 112, 10229),
    QVTL_U32("IT Nexus FW create completions", 116, 10230),
    QVTL_U32("IT Nexus onlines", 120, 10231),
    QVTL_U32("IT Nexus offlines", 124, 10232),
    QVTL_U32("IT Nexus FW delete requests", 128, 10233),
    QVTL_U32("IT Nexus FW delete completions", 132, 10234),
    QVTL_U32("IT Nexus delete requests", 136, 10235),
    QVTL_U32("SLER events", 140, 10236),
    QVTL_U32("Num IOC disables", 144, 10237),
    QVTL_U32("IT Nexus cleanup completions", 148, 10238),
    QVTL_U32("TM Requests", 152, 10239),
    QVTL_U32("TM Completions", 156, 10240),
    QVTL_U32("TM initiated IO cleanup success", 160, 10241),
    QVTL_U32("TM initiated IO cleanup failure", 164, 10242),
    QVTL_U32("No free TM tag", 168, 10243),
    QVTL_U32("TM Request-Q wait", 172, 10244),
    QVTL_U32("TM Request-Q wait done", 176, 10245),
    QVTL_U32("TM cleaned-up due to IOC down", 180, 10246),
    QVTL_U32("TM cleanup requests", 184, 10247),
    QVTL_U32("TM cleanup completions", 188, 10248),
    QVTL_U32("LM lun is across sg data buf", 192, 10249),
    QVTL_U32("LM lun not supported", 196, 10250),
    QVTL_U32("LM report-lun data changed", 200, 10251),
    QVTL_U32("LM residue in report-lun response changed", 204, 10252),
    QVTL_U32("LM buf is smaller than lun cnt reported by tgt", 208, 10253),
    QVTL_U32("LM lun not ready", 212, 10254),
    QVTL_U32("SCSI bad LBA", 216, 10255),
    QVTL_U32("SCSI LUN write protected", 220, 10256),
    QVTL_U32("SCSI reservation preempted", 224, 10257),
    QVTL_U32("SCSI Reset on, bus, tgt,", 228, 10258),
    QVTL_U32("SCSI Inquiry data changed", 232, 10259),
    QVTL_U32("SCSI Report Lun data changed", 236, 10260),
    QVTL_U32("SCSI Lun not ready", 240, 10261),
    QVTL_U32("SCSI Lun not supported", 244, 10262),
    QVTL_U32("SCSI reservation conflict", 248, 10263),
    QVTL_U32("SCSI Command terminated", 252, 10264),
    QVTL_U32("SCSI queue full", 256, 10265),
    QVTL_U32("SCSI ACA active", 260, 10266),
    QVTL_U32("SCSI status busy", 264, 10267),
    QVTL_U32("SCSI status check condition", 268, 10268),
};
// Sixty-eight rows with ids 10201 to 10268 fill 272 bytes, so id = 10201 + offset / 4. "SCSI queue
// full" at 256 is thus 10265.
QVTL_TABLE(qvtl_qvt_itnim_iostats, "qvt_itnim_iostats_t");

// Ethernet side: CEE, Ethernet port, CNA blocks and vNIC statistics.

const qvtl_stats_desc_t qvtl_qvt_cee_stats_desc[] = {
    QVTL_U32("LLDP Tx Frames", 0, 1801),
    QVTL_U32("LLDP Rx Frames", 4, 1802),
    QVTL_U32("LLDP Rx Frames invalid", 8, 1803),
    QVTL_U32("LLDP Rx Frames new", 12, 1804),
    QVTL_U32("LLDP Rx unrecog. TLVs", 16, 1805),
    QVTL_U32("LLDP Rx shutdown TLVs", 20, 1806),
    QVTL_U32("LLDP remote info aged", 24, 1807),
    QVTL_U32("DCBX phy link ups", 28, 1808),
    QVTL_U32("DCBX phy link downs", 32, 1809),
    QVTL_U32("DCBX Rx TLVs", 36, 1810),
    QVTL_U32("DCBX Rx TLVs invalid", 40, 1811),
    QVTL_U32("DCBX control TLV errors", 44, 1812),
    QVTL_U32("DCBX feature TLV errors", 48, 1813),
    QVTL_U32("DCBX new CEE cfg rcvd", 52, 1814),
    QVTL_U32("DCB status down", 56, 1815),
    QVTL_U32("DCB status up", 60, 1816),
    QVTL_U32("DCB hw cfg changed", 64, 1817),
    QVTL_U32("DCB invalid cfg", 68, 1818),
};
// Eighteen 32-bit rows end at byte 72. The labels move from LLDP frames through DCBX TLVs to the
// resulting DCB state, so a fault can be followed from the frame that arrived to the configuration
// that changed.
QVTL_TABLE(qvtl_qvt_cee_stats, "qvt_cee_stats_t");

// This is the driver's own part of the Ethernet port statistics, embedded after the two function
// records. Its 52 rows are 64 bits wide with id = 2001 + offset / 8: "Link toggle count" at 320 is
// 2041. The offsets start from 0 here and are shifted by 176 in the port record.
const qvtl_stats_desc_t qvtl_rznd_ethport_stats_desc[] = {
    QVTL_U64("Rx completed", 0, 2001),
    QVTL_U64("Rx dropped", 8, 2002),
    QVTL_U64("Rx alloc failed", 16, 2003),
    QVTL_U64("Rx checksum errors", 24, 2004),
    QVTL_U64("Rx mac errors", 32, 2005),
    QVTL_U64("Rx small packets", 40, 2006),
    QVTL_U64("Rx large packets", 48, 2007),
    QVTL_U64("Rx lro", 56, 2008),
    QVTL_U64("Rx lro flush", 64, 2009),
    QVTL_U64("Rx low rxbuf count", 72, 2010),
    QVTL_U64("Rx Schedule", 80, 2011),
    QVTL_U64("Tx lso4", 88, 2012),
    QVTL_U64("Tx lso6", 96, 2013),
    QVTL_U64("Tx lso errors", 104, 2014),
    QVTL_U64("Tx tcp cso", 112, 2015),
    QVTL_U64("Tx udp cso", 120, 2016),
    QVTL_U64("Tx ip4 cso", 128, 2017),
    QVTL_U64("Tx checksum help", 136, 2018),
    QVTL_U64("Tx skb too short", 144, 2019),
    QVTL_U64("Tx skb stopping", 152, 2020),
    QVTL_U64("Tx skb max vectors", 160, 2021),
    QVTL_U64("Tx skb mss too long", 168, 2022),
    QVTL_U64("Tx skb tso too short", 176, 2023),
    QVTL_U64("Tx skb tso prepare", 184, 2024),
    QVTL_U64("Tx skb non tso too long", 192, 2025),
    QVTL_U64("Tx skb tcp header", 200, 2026),
    QVTL_U64("Tx skb udp header", 208, 2027),
    QVTL_U64("Tx skb cksum err", 216, 2028),
    QVTL_U64("Tx skb headlen too long", 224, 2029),
    QVTL_U64("Tx skb headlen zero", 232, 2030),
    QVTL_U64("Tx skb frag zero", 240, 2031),
    QVTL_U64("Tx skb len mismatch", 248, 2032),
    QVTL_U64("Tx map errors", 256, 2033),
    QVTL_U64("Tx res drops", 264, 2034),
    QVTL_U64("Tx small packets", 272, 2035),
    QVTL_U64("Tx large packets", 280, 2036),
    QVTL_U64("Tx out of wis count", 288, 2037),
    QVTL_U64("Tx wi waitq count", 296, 2038),
    QVTL_U64("Tx ctxt waitq count", 304, 2039),
    QVTL_U64("Tx max nbs per nbl", 312, 2040),
    QVTL_U64("Link toggle count", 320, 2041),
    QVTL_U64("CEE toggle count", 328, 2042),
    QVTL_U64("Mbox intr disables", 336, 2043),
    QVTL_U64("Mbox intr enables", 344, 2044),
    QVTL_U64("Tx stops", 352, 2045),
    QVTL_U64("Tx wakeups", 360, 2046),
    QVTL_U64("Tx res stops", 368, 2047),
    QVTL_U64("Tx hardware stop", 376, 2048),
    QVTL_U64("Rx hardware stops", 384, 2049),
    QVTL_U64("Rx resumes", 392, 2050),
    QVTL_U64("Rx rss config count", 400, 2051),
    QVTL_U64("FW stats query", 408, 2052),
};
// The record takes 416 bytes. It is the last one in the table that embeds it, so it can grow at
// its end without moving a neighbour.
QVTL_TABLE(qvtl_rznd_ethport_stats, "rznd_ethport_stats_t");

// Unicast, multicast and broadcast repeat the same triple of octets, packets and vlan, 24 bytes
// apart: packets are at 8, 32 and 56. The receive table below uses the same nine offsets, then
// differs from 72 on.
const qvtl_stats_desc_t qvtl_rzn_stats_txf_desc[] = {
    QVTL_U64("Txf ucast octets", 0, 2201),
    QVTL_U64("Txf ucast packets", 8, 2202),
    QVTL_U64("Txf ucast vlan", 16, 2203),
    QVTL_U64("Txf mcast octets", 24, 2204),
    QVTL_U64("Txf mcast packets", 32, 2205),
    QVTL_U64("Txf mcast vlan", 40, 2206),
    QVTL_U64("Txf bcast octets", 48, 2207),
    QVTL_U64("Txf bcast packets", 56, 2208),
    QVTL_U64("Txf bcast vlan", 64, 2209),
    QVTL_U64("Txf errors", 72, 2210),
    QVTL_U64("Txf VLAN filtered frames", 80, 2211),
    QVTL_U64("Txf SA check filtered frames", 88, 2212),
};
// Twelve rows of 8 bytes give 96, the stride used for the txf_stats array in qvtl_rzn_stats_desc.
// A row added here means changing that stride by hand, because the generated offsets use the
// number and not the size of this record.
QVTL_TABLE(qvtl_rzn_stats_txf, "rzn_stats_txf_t");

const qvtl_stats_desc_t qvtl_rzn_stats_rxf_desc[] = {
    QVTL_U64("Rxf ucast octets", 0, 2401),
    QVTL_U64("Rxf ucast packets", 8, 2402),
    QVTL_U64("Rxf ucast vlan", 16, 2403),
    QVTL_U64("Rxf mcast octets", 24, 2404),
    QVTL_U64("Rxf mcast packets", 32, 2405),
    QVTL_U64("Rxf mcast vlan", 40, 2406),
    QVTL_U64("Rxf bcast octets", 48, 2407),
    QVTL_U64("Rxf bcast packets", 56, 2408),
    QVTL_U64("Rxf bcast vlan", 64, 2409),
    QVTL_U64("Rxf frame drops", 72, 2410),
};
// Ten rows make 80 bytes, which is the stride of the rxf_stats array. Transmit and receive
// function records differ in size, so their strides must not be interchanged.
QVTL_TABLE(qvtl_rzn_stats_rxf, "rzn_stats_rxf_t");

// Same size and same first nine offsets as the general transmit function table, but the last three
// rows differ: offset 80 is a timeout count here and a VLAN filter count there. The ids differ
// throughout, so the two tables cannot be merged.
const qvtl_stats_desc_t qvtl_rzn_stats_fc_tx_desc[] = {
    QVTL_U64("txf_ucast_octets", 0, 2601),
    QVTL_U64("txf_ucast", 8, 2602),
    QVTL_U64("txf_ucast_vlan", 16, 2603),
    QVTL_U64("txf_mcast_octets", 24, 2604),
    QVTL_U64("txf_mcast", 32, 2605),
    QVTL_U64("txf_mcast_vlan", 40, 2606),
    QVTL_U64("txf_bcast_octets", 48, 2607),
    QVTL_U64("txf_bcast", 56, 2608),
    QVTL_U64("txf_bcast_vlan", 64, 2609),
    QVTL_U64("txf_parity_errors", 72, 2610),
    QVTL_U64("txf_timeout", 80, 2611),
    QVTL_U64("txf_fid_parity_errors", 88, 2612),
};
QVTL_TABLE(qvtl_rzn_stats_fc_tx, "rzn_stats_fc_tx_t");

// Nine rows and 72 bytes, with no drop or error row after the broadcast group. That lack makes it
// 8 bytes shorter than the general receive function record, and the following record in
// qvtl_rzn_stats_desc starts accordingly at 488 + 72 = 560.
const qvtl_stats_desc_t qvtl_rzn_stats_fc_rx_desc[] = {
    QVTL_U64("rxf_ucast_octets", 0, 2801),
    QVTL_U64("rxf_ucast", 8, 2802),
    QVTL_U64("rxf_ucast_vlan", 16, 2803),
    QVTL_U64("rxf_mcast_octets", 24, 2804),
    QVTL_U64("rxf_mcast", 32, 2805),
    QVTL_U64("rxf_mcast_vlan", 40, 2806),
    QVTL_U64("rxf_bcast_octets", 48, 2807),
    QVTL_U64("rxf_bcast", 56, 2808),
    QVTL_U64("rxf_bcast_vlan", 64, 2809),
};
QVTL_TABLE(qvtl_rzn_stats_fc_rx, "rzn_stats_fc_rx_t");

// The triples list frames before octets, the reverse of the function tables: "rx_ucast" is at 24
// and its octets at 32. The first three rows come before the per-cast groups and are not tied to
// one of them. Thirteen rows give 104 bytes.
const qvtl_stats_desc_t qvtl_cna_stats_rad_desc[] = {
    QVTL_U64("rx_frames", 0, 3001),
    QVTL_U64("rx_octets", 8, 3002),
    QVTL_U64("rx_vlan_frames", 16, 3003),
    QVTL_U64("rx_ucast", 24, 3004),
    QVTL_U64("rx_ucast_octets", 32, 3005),
    QVTL_U64("rx_ucast_vlan", 40, 3006),
    QVTL_U64("rx_mcast", 48, 3007),
    QVTL_U64("rx_mcast_octets", 56, 3008),
    QVTL_U64("rx_mcast_vlan", 64, 3009),
    QVTL_U64("rx_bcast", 72, 3010),
    QVTL_U64("rx_bcast_octets", 80, 3011),
    QVTL_U64("rx_bcast_vlan", 88, 3012),
    QVTL_U64("rx_drops", 96, 3013),
};
QVTL_TABLE(qvtl_cna_stats_rad, "cna_stats_rad_t");

// Three groups of eight values lie one after another, so the offset is 64 * group + 8 * index:
// tx_first_pause[3] is 128 + 24 = 152. The id is 0 in all 24 rows, which means a lookup by id
// cannot pick one of them; the text or the offset has to be used.
const qvtl_stats_desc_t qvtl_cna_stats_bpc_tx_desc[] = {
    QVTL_U64("tx_pause[0]", 0, 0),
    QVTL_U64("tx_pause[1]", 8, 0),
    QVTL_U64("tx_pause[2]", 16, 0),
    QVTL_U64("tx_pause[3]", 24, 0),
    QVTL_U64("tx_pause[4]", 32, 0),
    QVTL_U64("tx_pause[5]", 40, 0),
    QVTL_U64("tx_pause[6]", 48, 0),
    QVTL_U64("tx_pause[7]", 56, 0),
    QVTL_U64("tx_zero_pause[0]", 64, 0),
    QVTL_U64("tx_zero_pause[1]", 72, 0),
    QVTL_U64("tx_zero_pause[2]", 80, 0),
    QVTL_U64("tx_zero_pause[3]", 88, 0),
    QVTL_U64("tx_zero_pause[4]", 96, 0),
    QVTL_U64("tx_zero_pause[5]", 104, 0),
    QVTL_U64("tx_zero_pause[6]", 112, 0),
    QVTL_U64("tx_zero_pause[7]", 120, 0),
    QVTL_U64("tx_first_pause[0]", 128, 0),
    QVTL_U64("tx_first_pause[1]", 136, 0),
    QVTL_U64("tx_first_pause[2]", 144, 0),
    QVTL_U64("tx_first_pause[3]", 152, 0),
    QVTL_U64("tx_first_pause[4]", 160, 0),
    QVTL_U64("tx_first_pause[5]", 168, 0),
    QVTL_U64("tx_first_pause[6]", 176, 0),
    QVTL_U64("tx_first_pause[7]", 184, 0),
};
QVTL_TABLE(qvtl_cna_stats_bpc_tx, "cna_stats_bpc_tx_t");

// Mirrors the transmit table offset for offset, with the direction carried only by the labels. The
// two are separate tables because qvtl_rzn_stats_desc does not place them side by side: the
// receive record is at 192 and the transmit record at 720.
const qvtl_stats_desc_t qvtl_cna_stats_bpc_rx_desc[] = {
    QVTL_U64("rx_pause[0]", 0, 0),
    QVTL_U64("rx_pause[1]", 8, 0),
    QVTL_U64("rx_pause[2]", 16, 0),
    QVTL_U64("rx_pause[3]", 24, 0),
    QVTL_U64("rx_pause[4]", 32, 0),
    QVTL_U64("rx_pause[5]", 40, 0),
    QVTL_U64("rx_pause[6]", 48, 0),
    QVTL_U64("rx_pause[7]", 56, 0),
    QVTL_U64("rx_zero_pause[0]", 64, 0),
    QVTL_U64("rx_zero_pause[1]", 72, 0),
    QVTL_U64("rx_zero_pause[2]", 80, 0),
    QVTL_U64("rx_zero_pause[3]", 88, 0),
    QVTL_U64("rx_zero_pause[4]", 96, 0),
    QVTL_U64("rx_zero_pause[5]", 104, 0),
    QVTL_U64("rx_zero_pause[6]", 112, 0),
    QVTL_U64("rx_zero_pause[7]", 120, 0),
    QVTL_U64("rx_first_pause[0]", 128, 0),
    QVTL_U64("rx_first_pause[1]", 136, 0),
    QVTL_U64("rx_first_pause[2]", 144, 0),
    QVTL_U64("rx_first_pause[3]", 152, 0),
    QVTL_U64("rx_first_pause[4]", 160, 0),
    QVTL_U64("rx_first_pause[5]", 168, 0),
    QVTL_U64("rx_first_pause[6]", 176, 0),
    QVTL_U64("rx_first_pause[7]", 184, 0),
};
// Twenty-four rows give 192 bytes. Added to the start offset of 192 in qvtl_rzn_stats_desc, that
// leads exactly to the next record at 384.
QVTL_TABLE(qvtl_cna_stats_bpc_rx, "cna_stats_bpc_rx_t");

// Label spelling is part of the output, so text that compares or parses these names has to use
// them as they stand. The 20 rows take 160 bytes, and id = 3601 + offset / 8: "tx_drop" at 104 is
// 3614.
const qvtl_stats_desc_t qvtl_cna_stats_mac_tx_desc[] = {
    QVTL_U64("tx_bytes", 0, 3601),
    QVTL_U64("tx_packets", 8, 3602),
    QVTL_U64("tx_multicast", 16, 3603),
    QVTL_U64("tx_broadcast", 24, 3604),
    QVTL_U64("tx_pause", 32, 3605),
    QVTL_U64("tx_deferral", 40, 3606),
    QVTL_U64("tx_excessive_deferral", 48, 3607),
    QVTL_U64("tx_single_collision", 56, 3608),
    QVTL_U64("tx_muliple_collision", 64, 3609),
    QVTL_U64("tx_late_collision", 72, 3610),
    QVTL_U64("tx_excessive_collision", 80, 3611),
    QVTL_U64("tx_total_collision", 88, 3612),
    QVTL_U64("tx_pause_honored", 96, 3613),
    QVTL_U64("tx_drop", 104, 3614),
    QVTL_U64("tx_jabber", 112, 3615),
    QVTL_U64("tx_fcs_error", 120, 3616),
    QVTL_U64("tx_control_frame", 128, 3617),
    QVTL_U64("tx_oversize", 136, 3618),
    QVTL_U64("tx_undersize", 144, 3619),
    QVTL_U64("tx_fragments", 152, 3620),
};
QVTL_TABLE(qvtl_cna_stats_mac_tx, "cna_stats_mac_tx_t");

// The first seven rows sort frames by size without separating directions, although the table is
// named for receive. Directional counts start with "rx_bytes" at 56. The transmit table has no
// size rows, so a reader looking for them has to come here.
const qvtl_stats_desc_t qvtl_cna_stats_mac_rx_desc[] = {
    QVTL_U64("frame_64", 0, 3801),
    QVTL_U64("frame_65_127", 8, 3802),
    QVTL_U64("frame_128_255", 16, 3803),
    QVTL_U64("frame_256_511", 24, 3804),
    QVTL_U64("frame_512_1023", 32, 3805),
    QVTL_U64("frame_1024_1518", 40, 3806),
    QVTL_U64("frame_1518_1522", 48, 3807),
    QVTL_U64("rx_bytes", 56, 3808),
    QVTL_U64("rx_packets", 64, 3809),
    QVTL_U64("rx_fcs_error", 72, 3810),
    QVTL_U64("rx_multicast", 80, 3811),
    QVTL_U64("rx_broadcast", 88, 3812),
    QVTL_U64("rx_control_frames", 96, 3813),
    QVTL_U64("rx_pause", 104, 3814),
    QVTL_U64("rx_unknown_opcode", 112, 3815),
    QVTL_U64("rx_alignment_error", 120, 3816),
    QVTL_U64("rx_frame_length_error", 128, 3817),
    QVTL_U64("rx_code_error", 136, 3818),
    QVTL_U64("rx_carrier_sense_error", 144, 3819),
    QVTL_U64("rx_undersize", 152, 3820),
    QVTL_U64("rx_oversize", 160, 3821),
    QVTL_U64("rx_fragments", 168, 3822),
    QVTL_U64("rx_jabber", 176, 3823),
    QVTL_U64("rx_drop", 184, 3824),
};
QVTL_TABLE(qvtl_cna_stats_mac_rx, "cna_stats_mac_rx_t");

// Seven fixed records are followed by two generated arrays, and each start is the previous start
// plus the previous size. The rxf array begins at 912 + 96 = 1008; rxf_stats[63] is at 1008 + 80 *
// 63 = 6048 and ends at 6128, where txf_stats[0] begins. The row macros are removed after use so
// that their names stay local to this array.
const qvtl_stats_desc_t qvtl_rzn_stats_desc[] = {
    QVTL_REC("mac_rx_stats", 0, qvtl_cna_stats_mac_rx),
    QVTL_REC("bpc_rx_stats", 192, qvtl_cna_stats_bpc_rx),
    QVTL_REC("rad_stats", 384, qvtl_cna_stats_rad),
    QVTL_REC("fc_rx_stats", 488, qvtl_rzn_stats_fc_rx),
    QVTL_REC("mac_tx_stats", 560, qvtl_cna_stats_mac_tx),
    QVTL_REC("bpc_tx_stats", 720, qvtl_cna_stats_bpc_tx),
    QVTL_REC("fc_tx_stats", 912, qvtl_rzn_stats_fc_tx),
#define ROW_RZN_STATS_RXF_STATS(k) \
    QVTL_REC("rxf_stats[" #k "]", 1008 + 80 * (k), qvtl_rzn_stats_rxf),
    QVTL_REPEAT_64(ROW_RZN_STATS_RXF_STATS)
#undef ROW_RZN_STATS_RXF_STATS
#define ROW_RZN_STATS_TXF_STATS(k) \
    QVTL_REC("txf_stats[" #k "]", 6128 + 96 * (k), qvtl_rzn_stats_txf),
    QVTL_REPEAT_64(ROW_RZN_STATS_TXF_STATS)
#undef ROW_RZN_STATS_TXF_STATS
};
// The count is 7 + 64 + 64 = 135 records. The last, txf_stats[63], starts at 6128 + 96 * 63 =
// 12176, so the described data ends at 12272 bytes.
QVTL_TABLE(qvtl_rzn_stats, "rzn_stats_t");

// One transmit and one receive function record, in that order, whereas qvtl_rzn_stats_desc puts
// its receive array first. The labels keep the "[0]" of an array although each has a single
// element. Offsets are running sums: 96 bytes of txf, then 80 of rxf, give 176 for the driver's
// part.
const qvtl_stats_desc_t qvtl_qvt_ethport_stats_desc[] = {
    QVTL_REC("txf_stats[0]", 0, qvtl_rzn_stats_txf),
    QVTL_REC("rxf_stats[0]", 96, qvtl_rzn_stats_rxf),
    QVTL_REC("drv_stats", 176, qvtl_rznd_ethport_stats),
};
// The described data ends at 176 + 416 = 592 bytes. "Tx bytes" style totals are not part of the
// driver record; the octet counts come from the two function records.
QVTL_TABLE(qvtl_qvt_ethport_stats, "qvt_ethport_stats_t");

// Going by their labels, the rows at 0, 8 and 12 hold a status and register contents, not tallies.
// The table tags them as plain 32-bit values like the rest, so code that subtracts two samples to
// get a rate has to leave these three out by itself.
const qvtl_stats_desc_t qvtl_qvt_phy_stats_desc[] = {
    QVTL_U32("phy stats status", 0, 10601),
    QVTL_U32("Num of link breaks after linkup", 4, 10602),
    QVTL_U32("PMA/PMD fault register data", 8, 10603),
    QVTL_U32("PCS fault register data", 12, 10604),
    QVTL_U32("Num of speed negotiation", 16, 10605),
    QVTL_U32("Num of TX EQ training", 20, 10606),
    QVTL_U32("Num of TX EQ timeout", 24, 10607),
    QVTL_U32("Num of CRC errors", 28, 10608),
};
QVTL_TABLE(qvtl_qvt_phy_stats, "qvt_phy_stats_t");

// Transmit and receive values share one record here. The transmit half uses bytes 0 to 191 and the
// receive half repeats its pattern 192 higher: rx_zero_pause[5] is 192 + 64 + 40 = 296. As in the
// two separate tables above, the ids are 0, so rows are told apart by text or offset.
const qvtl_stats_desc_t qvtl_qvt_vnic_stats_bpc_desc[] = {
    QVTL_U64("tx_pause[0]", 0, 0),
    QVTL_U64("tx_pause[1]", 8, 0),
    QVTL_U64("tx_pause[2]", 16, 0),
    QVTL_U64("tx_pause[3]", 24, 0),
    QVTL_U64("tx_pause[4]", 32, 0),
    QVTL_U64("tx_pause[5]", 40, 0),
    QVTL_U64("tx_pause[6]", 48, 0),
    QVTL_U64("tx_pause[7]", 56, 0),
    QVTL_U64("tx_zero_pause[0]", 64, 0),
    QVTL_U64("tx_zero_pause[1]", 72, 0),
    QVTL_U64("tx_zero_pause[2]", 80, 0),
    QVTL_U64("tx_zero_pause[3]", 88, 0),
    QVTL_U64("tx_zero_pause[4]", 96, 0),
    QVTL_U64("tx_zero_pause[5]", 104, 0),
    QVTL_U64("tx_zero_pause[6]", 112, 0),
    QVTL_U64("tx_zero_pause[7]", 120, 0),
    QVTL_U64("tx_first_pause[0]", 128, 0),
    QVTL_U64("tx_first_pause[1]", 136, 0),
    QVTL_U64("tx_first_pause[2]", 144, 0),
    QVTL_U64("tx_first_pause[3]", 152, 0),
    QVTL_U64("tx_first_pause[4]", 160, 0),
    QVTL_U64("tx_first_pause[5]", 168, 0),
    QVTL_U64("tx_first_pause[6]", 176, 0),
    QVTL_U64("tx_first_pause[7]", 184, 0),
    QVTL_U64("rx_pause[0]", 192, 0),
    QVTL_U64("rx_pause[1]", 200, 0),
    QVTL_U64("rx_pause[2]", 208, 0),
    QVTL_U64("rx_pause[3]", 216, 0),
    QVTL_U64("rx_pause[4]", 224, 0),
    QVTL_U64("rx_pause[5]", 232, 0),
    QVTL_U64("rx_pause[6]", 240, 0),
    QVTL_U64("rx_pause[7]", 248, 0),
    QVTL_U64("rx_zero_pause[0]", 256, 0),
    QVTL_U64("rx_zero_pause[1]", 264, 0),
    QVTL_U64("rx_zero_pause[2]", 272, 0),
    QVTL_U64("rx_zero_pause[3]", 280, 0),
    QVTL_U64("rx_zero_pause[4]", 288, 0),
    QVTL_U64("rx_zero_pause[5]", 296, 0),
    QVTL_U64("rx_zero_pause[6]", 304, 0),
    QVTL_U64("rx_zero_pause[7]", 312, 0),
    QVTL_U64("rx_first_pause[0]", 320, 0),
    QVTL_U64("rx_first_pause[1]", 328, 0),
    QVTL_U64("rx_first_pause[2]", 336, 0),
    QVTL_U64("rx_first_pause[3]", 344, 0),
    QVTL_U64("rx_first_pause[4]", 352, 0),
    QVTL_U64("rx_first_pause[5]", 360, 0),
    QVTL_U64("rx_first_pause[6]", 368, 0),
    QVTL_U64("rx_first_pause[7]", 376, 0),
};
// Forty-eight rows make 384 bytes. The record starts at 16 in the vNIC table, which fixes the next
// record's start at 400.
QVTL_TABLE(qvtl_qvt_vnic_stats_bpc, "qvt_vnic_stats_bpc_t");

// Used for two records of the vNIC table, so a change here shows up in both. Thirteen rows give
// 104 bytes, the distance between the two. Its offsets equal those of qvtl_cna_stats_rad, but its
// ids and labels are its own.
const qvtl_stats_desc_t qvtl_qvt_vnic_stats_rad_desc[] = {
    QVTL_U64("Rx frames", 0, 10801),
    QVTL_U64("Rx octets", 8, 10802),
    QVTL_U64("Rx vlan frames", 16, 10803),
    QVTL_U64("Rx ucast", 24, 10804),
    QVTL_U64("Rx ucast_octets", 32, 10805),
    QVTL_U64("Rx ucast vlan", 40, 10806),
    QVTL_U64("Rx mcast", 48, 10807),
    QVTL_U64("Rx mcast_octets", 56, 10808),
    QVTL_U64("Rx mcast vlan", 64, 10809),
    QVTL_U64("Rx bcast", 72, 10810),
    QVTL_U64("Rx bcast_octets", 80, 10811),
    QVTL_U64("Rx bcast vlan", 88, 10812),
    QVTL_U64("Rx drops", 96, 10813),
};
// Because both the RAD and the RLB record point to this table, id 10813 stands for "Rx drops" in
// either. The enclosing row's text is what separates them.
QVTL_TABLE(qvtl_qvt_vnic_stats_rad, "qvt_vnic_stats_rad_t");

// The first row identifies the queue by its label and the last five are ring positions, so only
// the rows in between are running totals. Index values can go down when a ring wraps, and code
// that treats a smaller second sample as a reset must not apply that test to them.
const qvtl_stats_desc_t qvtl_qvt_vnic_stats_txq_desc[] = {
    QVTL_U64("Tx Queue", 0, 11001),
    QVTL_U64("Tx stops", 8, 11002),
    QVTL_U64("Tx resumes", 16, 11003),
    QVTL_U64("LSO4 packets", 24, 11004),
    QVTL_U64("LSO6 packets", 32, 11005),
    QVTL_U64("LSO packets", 40, 11006),
    QVTL_U64("Tx bytes", 48, 11007),
    QVTL_U64("Tx packets", 56, 11008),
    QVTL_U64("IP4 cso packets", 64, 11009),
    QVTL_U64("TCP cso packets", 72, 11010),
    QVTL_U64("UDP cso packets", 80, 11011),
    QVTL_U64("CSO errors", 88, 11012),
    QVTL_U64("Out of wi", 96, 11013),
    QVTL_U64("DMA map errors", 104, 11014),
    QVTL_U64("Producer index", 112, 11015),
    QVTL_U64("Consumer index", 120, 11016),
    QVTL_U64("Unmapped producer index", 128, 11017),
    QVTL_U64("Unmapped consumer index", 136, 11018),
    QVTL_U64("HW consumer index", 144, 11019),
};
// Nineteen rows give 152 bytes, the stride of the txq_stats array in the vNIC table. Adding a row
// requires a new stride and new start offsets for whatever follows that array.
QVTL_TABLE(qvtl_qvt_vnic_stats_txq, "qvt_vnic_stats_txq_t");

// The leading "Tx Function" row pushes the traffic counters 8 bytes further than in
// qvtl_rzn_stats_txf: unicast packets are at 16 here and at 8 there. A second extra row, the queue
// count at 104, closes the record at 112 bytes.
const qvtl_stats_desc_t qvtl_qvt_vnic_stats_txf_desc[] = {
    QVTL_U64("Tx Function", 0, 11201),
    QVTL_U64("Ucast bytes", 8, 11202),
    QVTL_U64("Ucast packets", 16, 11203),
    QVTL_U64("Ucast vlan", 24, 11204),
    QVTL_U64("Mcast bytes", 32, 11205),
    QVTL_U64("Mcast packets", 40, 11206),
    QVTL_U64("Mcast vlan", 48, 11207),
    QVTL_U64("Bcast bytes", 56, 11208),
    QVTL_U64("Bcast packets", 64, 11209),
    QVTL_U64("Bcast vlan", 72, 11210),
    QVTL_U64("Errors", 80, 11211),
    QVTL_U64("Filter vlan", 88, 11212),
    QVTL_U64("Filter MAC", 96, 11213),
    QVTL_U64("Tx queue count", 104, 11214),
};
QVTL_TABLE(qvtl_qvt_vnic_stats_txf, "qvt_vnic_stats_txf_t");

// Two of these records sit inside each receive path record, so this layout is nested three deep in
// the vNIC statistics. Fourteen rows give 112 bytes, the distance between rxq_stats[0] and
// rxq_stats[1].
const qvtl_stats_desc_t qvtl_qvt_vnic_stats_rxq_desc[] = {
    QVTL_U64("Rx Queue", 0, 11401),
    QVTL_U64("Rx cleanups", 8, 11402),
    QVTL_U64("Rx posts", 16, 11403),
    QVTL_U64("Rx schedules", 24, 11404),
    QVTL_U64("Rx low buf count", 32, 11405),
    QVTL_U64("Rx alloc failures", 40, 11406),
    QVTL_U64("Rx bytes", 48, 11407),
    QVTL_U64("Rx packets", 56, 11408),
    QVTL_U64("Rx mac errors", 64, 11409),
    QVTL_U64("Rx checksum errors", 72, 11410),
    QVTL_U64("Rx lro", 80, 11411),
    QVTL_U64("Rx lro flush", 88, 11412),
    QVTL_U64("Producer index", 96, 11413),
    QVTL_U64("Consumer index", 104, 11414),
};
QVTL_TABLE(qvtl_qvt_vnic_stats_rxq, "qvt_vnic_stats_rxq_t");

// Both queue slots have a row whatever the "Rx queue count" value at 24 turns out to be. A reader
// that wants to skip unused slots has to compare that count itself. Four 8-byte counters put the
// first queue at 32, and 32 + 112 = 144 gives the second.
const qvtl_stats_desc_t qvtl_qvt_vnic_stats_rxp_desc[] = {
    QVTL_U64("Rx Path", 0, 11601),
    QVTL_U64("CQ producer index", 8, 11602),
    QVTL_U64("CQ hw index", 16, 11603),
    QVTL_U64("Rx queue count", 24, 11604),
    QVTL_REC("rxq_stats[0]", 32, qvtl_qvt_vnic_stats_rxq),
    QVTL_REC("rxq_stats[1]", 144, qvtl_qvt_vnic_stats_rxq),
};
// The record ends at 144 + 112 = 256, the stride of the rxp_stats array. A counter added to the
// queue table would enlarge this record by 16 bytes, not 8, as it occurs twice.
QVTL_TABLE(qvtl_qvt_vnic_stats_rxp, "qvt_vnic_stats_rxp_t");

// Same shift by a leading row as in the transmit function table, but with a single drop count
// instead of error and filter rows. That makes it 96 bytes against 112, so the two function arrays
// in the vNIC table step differently.
const qvtl_stats_desc_t qvtl_qvt_vnic_stats_rxf_desc[] = {
    QVTL_U64("Rx Function", 0, 11801),
    QVTL_U64("Ucast bytes", 8, 11802),
    QVTL_U64("Ucast packets", 16, 11803),
    QVTL_U64("Ucast vlan", 24, 11804),
    QVTL_U64("Mcast bytes", 32, 11805),
    QVTL_U64("Mcast packets", 40, 11806),
    QVTL_U64("Mcast vlan", 48, 11807),
    QVTL_U64("Bcast bytes", 56, 11808),
    QVTL_U64("Bcast packets", 64, 11809),
    QVTL_U64("Bcast vlan", 72, 11810),
    QVTL_U64("Frame drops", 80, 11811),
    QVTL_U64("Rx path count", 88, 11812),
};
QVTL_TABLE(qvtl_qvt_vnic_stats_rxf, "qvt_vnic_stats_rxf_t");

// The ids begin at 11900, so here id = 11900 + offset / 8. The neighbouring tables start at a
// number ending in 01, and the pattern taken from them would be off by one in this table.
const qvtl_stats_desc_t qvtl_qvt_vnic_drvstats_desc[] = {
    QVTL_U64("Tx wi waitq count", 0, 11900),
    QVTL_U64("Tx ctxt waitq count", 8, 11901),
    QVTL_U64("Max nbls per nbl", 16, 11902),
};
QVTL_TABLE(qvtl_qvt_vnic_drvstats, "qvt_vnic_drvstats_t");

// Every start is the end of what comes before it: 616 + 112 * 8 = 1512, 1512 + 152 * 8 = 2728,
// then after one counter 2736 + 96 * 16 = 4272, and 4272 + 256 * 16 = 8368. A size change in one
// element type therefore moves all that follows. The rows cover the full arrays; the function
// counts at 608 and 2728 do not limit them.
const qvtl_stats_desc_t qvtl_qvt_vnic_stats_desc[] = {
    QVTL_U64("Link toggle count", 0, 12001),
    QVTL_U64("CEE toggle count", 8, 12002),
    QVTL_REC("BPC stats", 16, qvtl_qvt_vnic_stats_bpc),
    QVTL_REC("RAD stats", 400, qvtl_qvt_vnic_stats_rad),
    QVTL_REC("RLB stats", 504, qvtl_qvt_vnic_stats_rad),
    QVTL_U64("Tx function count", 608, 12003),
#define ROW_QVT_VNIC_STATS_TXF_STATS(k) \
    QVTL_REC("txf_stats[" #k "]", 616 + 112 * (k), qvtl_qvt_vnic_stats_txf),
    QVTL_REPEAT_8(ROW_QVT_VNIC_STATS_TXF_STATS)
#undef ROW_QVT_VNIC_STATS_TXF_STATS
#define ROW_QVT_VNIC_STATS_TXQ_STATS(k) \
    QVTL_REC("txq_stats[" #k "]", 1512 + 152 * (k), qvtl_qvt_vnic_stats_txq),
    QVTL_REPEAT_8(ROW_QVT_VNIC_STATS_TXQ_STATS)
#undef ROW_QVT_VNIC_STATS_TXQ_STATS
    QVTL_U64("Rx function count", 2728, 12004),
#define ROW_QVT_VNIC_STATS_RXF_STATS(k) \
    QVTL_REC("rxf_stats[" #k "]", 2736 + 96 * (k), qvtl_qvt_vnic_stats_rxf),
    QVTL_REPEAT_16(ROW_QVT_VNIC_STATS_RXF_STATS)
#undef ROW_QVT_VNIC_STATS_RXF_STATS
#define ROW_QVT_VNIC_STATS_RXP_STATS(k) \
    QVTL_REC("rxp_stats[" #k "]", 4272 + 256 * (k), qvtl_qvt_vnic_stats_rxp),
    QVTL_REPEAT_16(ROW_QVT_VNIC_STATS_RXP_STATS)
#undef ROW_QVT_VNIC_STATS_RXP_STATS
    QVTL_REC("drv_stats", 8368, qvtl_qvt_vnic_drvstats),
};
// Fifty-six rows: four counters, four single records and 48 array elements. Offsets add up through
// the levels: "Rx packets" of rxp_stats[2], rxq_stats[1] is at 4272 + 512 + 144 + 56 = 4984. The
// described data ends at 8368 + 24 = 8392 bytes.
QVTL_TABLE(qvtl_qvt_vnic_stats, "qvt_vnic_stats_t");

// Firmware statistics, grouped by firmware module.

const qvtl_stats_desc_t qvtl_qvt_fw_ioc_stats_desc[] = {
    QVTL_U32("Enable Requests", 0, 1001),
    QVTL_U32("Disable Requests", 4, 1002),
    QVTL_U32("Get Attr Requests", 8, 1003),
    QVTL_U32("DBG sync count", 12, 1004),
    QVTL_U32("DBG dump count", 16, 1005),
    QVTL_U32("Unknown Requests", 20, 1006),
};
// Two tables embed this record: the IOC statistics at offset 48 and the full firmware statistics
// at 0. Its 24 bytes end the first and are followed at once by another record in the second, so
// growth here affects the second one's offsets.
QVTL_TABLE(qvtl_qvt_fw_ioc_stats, "qvt_fw_ioc_stats_t");

// Ids 6453 and 6454 belong to the rows at 64 and 68, so from "target does not know cmd so abort"
// at 72 on the ids lag two steps behind the offsets. For those rows id = 6399 + offset / 4: at 72
// this gives 6417, and at 212 it gives 6452.
const qvtl_stats_desc_t qvtl_qvt_fw_ioim_stats_desc[] = {
    QVTL_U32("IO aborted by host", 0, 6401),
    QVTL_U32("IO clean up by host driver", 4, 6402),
    QVTL_U32("No of IOs timed out", 8, 6403),
    QVTL_U32("frame parsed by f/w", 12, 6404),
    QVTL_U32("fcp_data frame parsed by f/w", 16, 6405),
    QVTL_U32("fcp_rsp frame parsed by f/w", 20, 6406),
    QVTL_U32("xfer_rdy frame parsed by f/w", 24, 6407),
    QVTL_U32("BLS ACC frame parsed by f/w", 28, 6408),
    QVTL_U32("target ABTS parsed by f/w", 32, 6409),
    QVTL_U32("unknown parsed by f/w", 36, 6410),
    QVTL_U32("f/w DMA'ed the data frame", 40, 6411),
    QVTL_U32("f/w drop the frame", 44, 6412),
    QVTL_U32("No of FW rec timed out", 48, 6413),
    QVTL_U32("FW sending rec on an error condition", 52, 6414),
    QVTL_U32("FW wait for SI", 56, 6415),
    QVTL_U32("REC rsp invalid", 60, 6416),
    QVTL_U32("REC rsp xchg complete", 64, 6453),
    QVTL_U32("REC rsp read si owned", 68, 6454),
    QVTL_U32("target does not know cmd so abort", 72, 6417),
    QVTL_U32("SEQR failed so retry IO", 76, 6418),
    QVTL_U32("ITN cisc updated on fcp_rsp", 80, 6419),
    QVTL_U32("ITN cisc updated on fcp_data", 84, 6420),
    QVTL_U32("ITN cisc updated on fcp_xfer_rdy", 88, 6421),
    QVTL_U32("fcp data lost", 92, 6422),
    QVTL_U32("Target set RO in Xfer_rdy frame", 96, 6423),
    QVTL_U32("Out of order Xfer_rdy received", 100, 6424),
    QVTL_U32("unknown error in xfer_rdy frame", 104, 6425),
    QVTL_U32("No of ABTS timed out", 108, 6426),
    QVTL_U32("SLER initiated", 112, 6427),
    QVTL_U32("fcp response in wrong state", 116, 6428),
    QVTL_U32("fcp rsp IO underrun", 120, 6429),
    QVTL_U32("fcp rsp IO underrun for write", 124, 6430),
    QVTL_U32("fcp rsp IO underrun error", 128, 6431),
    QVTL_U32("invalid residue", 132, 6432),
    QVTL_U32("fcp rsp IO overrun", 136, 6433),
    QVTL_U32("fcp rsp IO overrun error", 140, 6434),
    QVTL_U32("protocol error in fcp rsp", 144, 6435),
    QVTL_U32("error in sense info in fcp rsp", 148, 6436),
    QVTL_U32("FCP conf requested", 152, 6437),
    QVTL_U32("target initiated abort", 156, 6438),
    QVTL_U32("IOH edtov timer popped", 160, 6439),
    QVTL_U32("IOH FCP_RSP exception", 164, 6440),
    QVTL_U32("IOH FCP_CONF", 168, 6441),
    QVTL_U32("IOH multi_frame FCP_RSP", 172, 6442),
    QVTL_U32("IOH hit class2", 176, 6443),
    QVTL_U32("IOH miss other", 180, 6444),
    QVTL_U32("IOH seq cnt error", 184, 6445),
    QVTL_U32("IOH len err - fcp_dl bytes xfered", 188, 6446),
    QVTL_U32("IOH seq len error", 192, 6447),
    QVTL_U32("Data out of range", 196, 6448),
    QVTL_U32("Relative offset out of range", 200, 6449),
    QVTL_U32("IOH hit -iost owned by f/w", 204, 6450),
    QVTL_U32("unexpected frame received count", 208, 6451),
    QVTL_U32("IOH error interrupt", 212, 6452),
};
// Fifty-four rows end at byte 216, exactly where the next record begins in the table that combines
// the two.
QVTL_TABLE(qvtl_qvt_fw_ioim_stats, "qvt_fw_ioim_stats_t");

// The prefix splits the rows into two parts: 17 marked TIO up to offset 64, then 19 marked DS from
// 68 on. Similar labels occur in both, such as waiting for an RX channel at 44 and at 68, so
// dropping the prefix in output would make them indistinguishable.
const qvtl_stats_desc_t qvtl_qvt_fw_tio_stats_desc[] = {
    QVTL_U32("TIO CONF processed", 0, 6201),
    QVTL_U32("TIO CONF dropped", 4, 6202),
    QVTL_U32("TIO cleanup requested", 8, 6203),
    QVTL_U32("TIO cleanup completed", 12, 6204),
    QVTL_U32("TIO abort response", 16, 6205),
    QVTL_U32("TIO abort rsp completed", 20, 6206),
    QVTL_U32("TIO ABTS requested", 24, 6207),
    QVTL_U32("TIO ABTS ack-ed", 28, 6208),
    QVTL_U32("TIO ABTS ack-ed but not completed", 32, 6209),
    QVTL_U32("TIO ABTS timeout", 36, 6210),
    QVTL_U32("TIO sense data DMA", 40, 6211),
    QVTL_U32("TIO waiting for RX wait channel", 44, 6212),
    QVTL_U32("TIO RX wait channel available", 48, 6213),
    QVTL_U32("TIO IOH BLS event", 52, 6214),
    QVTL_U32("TIO received UF", 56, 6215),
    QVTL_U32("TIO read reqst in wrong state machine", 60, 6216),
    QVTL_U32("TIO write reqst in wrong state machine", 64, 6217),
    QVTL_U32("DS waiting for RX wait channel", 68, 6218),
    QVTL_U32("DS RX wait channel available", 72, 6219),
    QVTL_U32("DS unaligned read", 76, 6220),
    QVTL_U32("DS read completed in wrong state machine", 80, 6221),
    QVTL_U32("DS write completed in wrong state machine", 84, 6222),
    QVTL_U32("DS flush requested", 88, 6223),
    QVTL_U32("DS flush completed", 92, 6224),
    QVTL_U32("DS XFER_RDY expired", 96, 6225),
    QVTL_U32("DS seq cnt error", 100, 6226),
    QVTL_U32("DS seq len error", 104, 6227),
    QVTL_U32("DS data out of order", 108, 6228),
    QVTL_U32("DS hit BLS", 112, 6229),
    QVTL_U32("DS edtov expired", 116, 6230),
    QVTL_U32("DS cpu owned", 120, 6231),
    QVTL_U32("DS hit class2", 124, 6232),
    QVTL_U32("DS length error", 128, 6233),
    QVTL_U32("DS relative offset out-of-order error", 132, 6234),
    QVTL_U32("DS rectov expired", 136, 6235),
    QVTL_U32("DS unexp frame error", 140, 6236),
};
QVTL_TABLE(qvtl_qvt_fw_tio_stats, "qvt_fw_tio_stats_t");

// Two records in a row, 216 and 144 bytes long. Within the full firmware statistics this record
// starts at 44, so the tio part begins there at 44 + 216 = 260.
const qvtl_stats_desc_t qvtl_qvt_fw_io_stats_desc[] = {
    QVTL_REC("ioim_stats", 0, qvtl_qvt_fw_ioim_stats),
    QVTL_REC("tio_stats", 216, qvtl_qvt_fw_tio_stats),
};
// The total of 360 bytes accounts for the distance from io_stats at 44 to port_stats at 404 in
// qvtl_qvt_fw_stats_desc.
QVTL_TABLE(qvtl_qvt_fw_io_stats, "qvt_fw_io_stats_t");

// Interrupt causes come first, then signal and sync changes, buffer over- and underflows, and from
// 60 on the received primitives. Twenty-six rows give 104 bytes, the offset of physm_stats in the
// port table.
const qvtl_stats_desc_t qvtl_qvt_fw_port_fpg_stats_desc[] = {
    QVTL_U32("FPG interrupts", 0, 6601),
    QVTL_U32("FPG level intrs", 4, 6602),
    QVTL_U32("FPG intr_excess", 8, 6603),
    QVTL_U32("FPG cause intrs", 12, 6604),
    QVTL_U32("FPG intr other", 16, 6605),
    QVTL_U32("FPG intr other ignored", 20, 6606),
    QVTL_U32("FPG signal lost", 24, 6607),
    QVTL_U32("FPG signal regained", 28, 6608),
    QVTL_U32("FPG sync lost", 32, 6609),
    QVTL_U32("FPG sync timeout", 36, 6610),
    QVTL_U32("FPG sync regained", 40, 6611),
    QVTL_U32("FPG div2 overflow", 44, 6612),
    QVTL_U32("FPG div2 underflow", 48, 6613),
    QVTL_U32("FPG efifo overflow", 52, 6614),
    QVTL_U32("FPG efifo underflow", 56, 6615),
    QVTL_U32("FPG IDLE primitives", 60, 6616),
    QVTL_U32("FPG LRR primitives", 64, 6617),
    QVTL_U32("FPG LR primitives", 68, 6618),
    QVTL_U32("FPG OLS primitives", 72, 6619),
    QVTL_U32("FPG NOS primitives", 76, 6620),
    QVTL_U32("FPG LIP primitives", 80, 6621),
    QVTL_U32("FPG ARBF0 primitives", 84, 6622),
    QVTL_U32("FPG ARB primitives", 88, 6623),
    QVTL_U32("FPG MRK primitives", 92, 6624),
    QVTL_U32("FPG const_mrk_rx", 96, 6625),
    QVTL_U32("FPG unknown primitives", 100, 6626),
};
QVTL_TABLE(qvtl_qvt_fw_port_fpg_stats, "qvt_fw_port_fpg_stats_t");

const qvtl_stats_desc_t qvtl_qvt_fw_lpsm_stats_desc[] = {
    QVTL_U32("LPSM cls_rx", 0, 6701),
    QVTL_U32("LPSM cls_tx", 4, 6702),
    QVTL_U32("LPSM abrf0 rcvd", 8, 6703),
    QVTL_U32("LPSM abrf0 xmit", 12, 6724),
    QVTL_U32("LPSM loop init start", 16, 6705),
    QVTL_U32("LPSM unknown hw state", 20, 6707),
    QVTL_U32("LPSM unknown_frame", 24, 6706),
    QVTL_U32("LPSM unexpected primitive", 28, 6708),
    QVTL_U32("LPSM prev alpa unavailable", 32, 6709),
    QVTL_U32("LPSM alpa not available", 36, 6709),
    QVTL_U32("LPSM lip rcvd", 40, 6711),
    QVTL_U32("LPSM lip f7f7 rcvd", 44, 6712),
    QVTL_U32("LPSM lip f8 rcvd", 48, 6713),
    QVTL_U32("LPSM lip f8f7 rcvd", 52, 6714),
    QVTL_U32("LPSM lip other rcvd", 56, 6715),
    QVTL_U32("LPSM lip xmit", 60, 6716),
    QVTL_U32("LPSM retry TOV", 64, 6717),
    QVTL_U32("LPSM LIP wait TOV", 68, 6718),
    QVTL_U32("LPSM idle wait TOV", 72, 6719),
    QVTL_U32("LPSM arbfo wait TOV", 76, 6720),
    QVTL_U32("LPSM stop loop wait TOV", 80, 6721),
    QVTL_U32("LPSM lisa wait TOV", 84, 6722),
    QVTL_U32("LPSM lilp/lirp wait TOV", 88, 6723),
    QVTL_U32("LPSM cls wait TOV", 92, 6724),
    QVTL_U32("LPSM SLER recvd", 96, 6725),
    QVTL_U32("LPSM failed", 100, 6726),
    QVTL_U32("LPSM online", 104, 6727),
};
// Twenty-seven rows of 4 bytes take 108 bytes. The record stands last in the FC port part, so its
// length shows up in the size of the union that contains it and not in a neighbour's offset.
QVTL_TABLE(qvtl_qvt_fw_lpsm_stats, "qvt_fw_lpsm_stats_t");

// HWSM and SWSM each have success, failure and timeout rows, 12 bytes apart: timeouts are at 8 and
// 20. Adding the two gives the total for the link state machine, as no row holds it.
const qvtl_stats_desc_t qvtl_qvt_fw_port_lksm_stats_desc[] = {
    QVTL_U32("LKSM HWSM success", 0, 6801),
    QVTL_U32("LKSM HWSM failures", 4, 6802),
    QVTL_U32("LKSM HWSM timeouts", 8, 6803),
    QVTL_U32("LKSM SWSM success", 12, 6804),
    QVTL_U32("LKSM SWSM failures", 16, 6805),
    QVTL_U32("LKSM SWSM timeouts", 20, 6806),
    QVTL_U32("LKSM Busy buffer failures", 24, 6807),
    QVTL_U32("LKSM Bufwait state entries", 28, 6808),
    QVTL_U32("LKSM Link failures", 32, 6809),
    QVTL_U32("LKSM prim seq protocol errs", 36, 6810),
    QVTL_U32("LKSM LRs unexpected", 40, 6811),
    QVTL_U32("LKSM LRRs unexpected", 44, 6812),
    QVTL_U32("LKSM LR tx started", 48, 6813),
    QVTL_U32("LKSM LRR tx started", 52, 6814),
    QVTL_U32("LKSM OLS tx started", 56, 6815),
    QVTL_U32("LKSM NOS tx started", 60, 6816),
    QVTL_U32("LKSM LRR rx-ed in HWSM", 64, 6817),
    QVTL_U32("LKSM LR rx-ed in HWSM", 68, 6818),
};
// Eighteen rows take 72 bytes, which puts the following record at 48 + 72 = 120 in
// qvtl_qvt_fw_fc_uport_stats_desc.
QVTL_TABLE(qvtl_qvt_fw_port_lksm_stats, "qvt_fw_port_lksm_stats_t");

// Unlike the LKSM table, SWSM has no failure row here: success at 12 is followed directly by
// timeouts at 16. Code that walks both tables by offset would therefore mix them up. The twelve
// rows fill 48 bytes.
const qvtl_stats_desc_t qvtl_qvt_fw_port_snsm_stats_desc[] = {
    QVTL_U32("SNSM HWSM success", 0, 7001),
    QVTL_U32("SNSM HWSM failures", 4, 7002),
    QVTL_U32("SNSM HWSM timeouts", 8, 7003),
    QVTL_U32("SNSM SWSM success", 12, 7004),
    QVTL_U32("SNSM SWSM timeouts", 16, 7005),
    QVTL_U32("SNSM Error resets", 20, 7006),
    QVTL_U32("SNSM Sync loss count", 24, 7007),
    QVTL_U32("SNSM Signal loss count", 28, 7008),
    QVTL_U32("SNSM HWSM at 8Gbps attempts", 32, 7009),
    QVTL_U32("SNSM adaptation success", 36, 7010),
    QVTL_U32("SNSM adaptation failures", 40, 7011),
    QVTL_U32("SNSM adaptation failures ignored", 44, 7012),
};
QVTL_TABLE(qvtl_qvt_fw_port_snsm_stats, "qvt_fw_port_snsm_stats_t");

const qvtl_stats_desc_t qvtl_qvt_fw_port_physm_stats_desc[] = {
    QVTL_U32("Module insert count", 0, 7201),
    QVTL_U32("Module extracts count", 4, 7202),
    QVTL_U32("Invalid module inserted count", 8, 7203),
    QVTL_U32("Module validation status ignored", 12, 7204),
    QVTL_U32("Laser fault count", 16, 7205),
};
// Five rows end at 20, so physm_stats covers bytes 104 to 123 of the port record. The union after
// it starts at 128, which leaves 4 bytes without a row.
QVTL_TABLE(qvtl_qvt_fw_port_physm_stats, "qvt_fw_port_physm_stats_t");

// The same kinds of event also appear in the 64-bit FCoE table, under other ids and offsets. These
// are the firmware's 32-bit values, and "FIP logos received" is at 52 here against 160 there.
const qvtl_stats_desc_t qvtl_qvt_fw_fip_stats_desc[] = {
    QVTL_U32("vlan discovery requests", 0, 7401),
    QVTL_U32("vlan notifications", 4, 7402),
    QVTL_U32("vlan response error", 8, 7403),
    QVTL_U32("vlan discovery timeouts", 12, 7404),
    QVTL_U32("invalid vlan in discovery advert.", 16, 7405),
    QVTL_U32("Discovery solicit requests", 20, 7406),
    QVTL_U32("Discovery solicit response", 24, 7407),
    QVTL_U32("Discovery advt. parse errors", 28, 7408),
    QVTL_U32("Discovery unsolicited", 32, 7409),
    QVTL_U32("Discovery timeouts", 36, 7410),
    QVTL_U32("Discovery FCF Not Avail.", 40, 7411),
    QVTL_U32("Unsupported link service req", 44, 7412),
    QVTL_U32("Parse error in link service req", 48, 7413),
    QVTL_U32("FIP logos received", 52, 7414),
    QVTL_U32("Clear virtual link req", 56, 7415),
    QVTL_U32("Unsupported FIP operation", 60, 7416),
    QVTL_U32("Untagged frames", 64, 7417),
    QVTL_U32("Invalid FIP version", 68, 7418),
};
QVTL_TABLE(qvtl_qvt_fw_fip_stats, "qvt_fw_fip_stats_t");

const qvtl_stats_desc_t qvtl_qvt_fw_lps_stats_desc[] = {
    QVTL_U32("Invalid mac assigned", 0, 7601),
};
// A single row, yet still a full table, so that it can be embedded like the others. Its 4 bytes at
// 768 are followed by the trunk record only at 776.
QVTL_TABLE(qvtl_qvt_fw_lps_stats, "qvt_fw_lps_stats_t");

const qvtl_stats_desc_t qvtl_qvt_fw_fcoe_stats_desc[] = {
    QVTL_U32("CEE link up count", 0, 7801),
    QVTL_U32("CEE link down count", 4, 7802),
    QVTL_U32("FIP link up count", 8, 7803),
    QVTL_U32("FIP link down count", 12, 7804),
    QVTL_U32("FIP fail count", 16, 7805),
    QVTL_U32("Invalid mac assigned", 20, 7806),
};
QVTL_TABLE(qvtl_qvt_fw_fcoe_stats, "qvt_fw_fcoe_stats_t");

// The link counters fill the first 24 bytes and the FIP record the next 72. This is the shorter of
// the two layouts that can occupy the firmware's port union.
const qvtl_stats_desc_t qvtl_qvt_fw_fcoe_port_stats_desc[] = {
    QVTL_REC("fcoe_stats", 0, qvtl_qvt_fw_fcoe_stats),
    QVTL_REC("fip_stats", 24, qvtl_qvt_fw_fip_stats),
};
QVTL_TABLE(qvtl_qvt_fw_fcoe_port_stats, "qvt_fw_fcoe_port_stats_t");

// State machine records in a fixed order, 48, 72 and 108 bytes long, for 228 bytes in all. "LPSM
// online" is the last counter, at 120 + 104 = 224.
const qvtl_stats_desc_t qvtl_qvt_fw_fc_uport_stats_desc[] = {
    QVTL_REC("snsm_stats", 0, qvtl_qvt_fw_port_snsm_stats),
    QVTL_REC("lksm_stats", 48, qvtl_qvt_fw_port_lksm_stats),
    QVTL_REC("lpsm_stats", 120, qvtl_qvt_fw_lpsm_stats),
};
QVTL_TABLE(qvtl_qvt_fw_fc_uport_stats, "qvt_fw_fc_uport_stats_t");

// The same storage seen as an FC or an FCoE port, with no row to say which is valid. The word at
// 24 is "SNSM Sync loss count" in the first view and "vlan discovery requests" in the second. The
// FC view is 228 bytes long and the FCoE view 96, so the former decides how much room the union
// needs.
const qvtl_stats_desc_t qvtl_qvt_fw_fc_port_stats_desc[] = {
    QVTL_MEMBER("fc_stats", qvtl_qvt_fw_fc_uport_stats),
    QVTL_MEMBER("fcoe_stats", qvtl_qvt_fw_fcoe_port_stats),
};
QVTL_TABLE(qvtl_qvt_fw_fc_port_stats, "qvt_fw_fc_port_stats_t");

// The last row has to use the union form: tagged as a record, its two members would look like
// consecutive data instead of alternatives. The union ends at 128 + 228 = 356, which is the length
// of the whole port record.
const qvtl_stats_desc_t qvtl_qvt_fw_port_stats_desc[] = {
    QVTL_REC("fpg_stats", 0, qvtl_qvt_fw_port_fpg_stats),
    QVTL_REC("physm_stats", 104, qvtl_qvt_fw_port_physm_stats),
    QVTL_UNI("fc_port", 128, qvtl_qvt_fw_fc_port_stats),
};
QVTL_TABLE(qvtl_qvt_fw_port_stats, "qvt_fw_port_stats_t");

// Two counters in 8 bytes, placed at 760 in the full firmware statistics. The next record follows
// at 768 without a gap.
const qvtl_stats_desc_t qvtl_qvt_fw_fcxchg_stats_desc[] = {
    QVTL_U32("ua_tag_inv", 0, 8001),
    QVTL_U32("ua_state_inv", 4, 8002),
};
QVTL_TABLE(qvtl_qvt_fw_fcxchg_stats, "qvt_fw_fcxchg_stats_t");

// Seven rows end at byte 28, while the distance to the next record in the full firmware table is
// 32. The last 4 bytes have no row.
const qvtl_stats_desc_t qvtl_qvt_fw_trunk_stats_desc[] = {
    QVTL_U32("Trunk EMT received", 0, 8401),
    QVTL_U32("Trunk EMT Accepted", 4, 8402),
    QVTL_U32("Trunk EMT rejected", 8, 8403),
    QVTL_U32("Trunk ETP received", 12, 8404),
    QVTL_U32("Trunk ETP Accepted", 16, 8405),
    QVTL_U32("Trunk ETP rejected", 20, 8406),
    QVTL_U32("Trunk LR received", 24, 8407),
};
QVTL_TABLE(qvtl_qvt_fw_trunk_stats, "qvt_fw_trunk_stats_t");

// The first eight rows parallel those of the QoS table in order and offset, without the "QoS"
// prefix; offset 32 is where they part, with a BBCR count here and an RSCN count there. The two
// keep separate ids so that a value can be traced to its source.
const qvtl_stats_desc_t qvtl_qvt_fw_aport_stats_desc[] = {
    QVTL_U32("Flogi sent", 0, 8601),
    QVTL_U32("Flogi Acc received", 4, 8602),
    QVTL_U32("Flogi rejects received", 8, 8603),
    QVTL_U32("Flogi retries", 12, 8604),
    QVTL_U32("ELP received", 16, 8605),
    QVTL_U32("ELP Accepted", 20, 8606),
    QVTL_U32("ELP rejected", 24, 8607),
    QVTL_U32("ELP dropped", 28, 8608),
    QVTL_U32("BBCR Link Resets", 32, 8609),
    QVTL_U32("BBCR Frame loss intrs", 36, 8610),
    QVTL_U32("BBCR Rrdy loss intrs", 40, 8611),
};
QVTL_TABLE(qvtl_qvt_fw_aport_stats, "qvt_fw_aport_stats_t");

const qvtl_stats_desc_t qvtl_qvt_fw_iocfc_stats_desc[] = {
    QVTL_U32("cfg request", 0, 8801),
    QVTL_U32("update queue request", 4, 8802),
    QVTL_U32("interrupt coalesce reqs", 8, 8803),
    QVTL_U32("Unknown req", 12, 8804),
    QVTL_U32("set interrupt reqs", 16, 8805),
};
// Five rows give 20 bytes, so io_stats can follow at 24 + 20 = 44. These counters are 4 bytes
// wide, which is why a start that is not a multiple of 8 is acceptable.
QVTL_TABLE(qvtl_qvt_fw_iocfc_stats, "qvt_fw_iocfc_stats_t");

const qvtl_stats_desc_t qvtl_qvt_fw_eth_sndrcv_stats_desc[] = {
    QVTL_U32("crc_err", 0, 9001),
};
// One 4-byte counter at 920. The next record starts at 928, so bytes 924 to 927 are not described.
QVTL_TABLE(qvtl_qvt_fw_eth_sndrcv_stats, "qvt_fw_eth_sndrcv_stats_t");

const qvtl_stats_desc_t qvtl_qvt_fw_rds_stats_desc[] = {
    QVTL_U32("RDS no fid drop error", 0, 9101),
};
QVTL_TABLE(qvtl_qvt_fw_rds_stats, "qvt_fw_rds_stats_t");

// Rows for resets come in two pairs: 16 and 20 for bringing the link up, 28 and 32 for doing so in
// loopback. The two pairs have to stay apart, since a loopback test would otherwise look like
// trouble on the real link.
const qvtl_stats_desc_t qvtl_qvt_fw_mac_mod_stats_desc[] = {
    QVTL_U32("MAC got turned-on", 0, 9201),
    QVTL_U32("link-up", 4, 9202),
    QVTL_U32("lost signal", 8, 9203),
    QVTL_U32("DFE on", 12, 9204),
    QVTL_U32("No of MAC reset to bring lnk up", 16, 9205),
    QVTL_U32("No of PCS reset to bring lnk up", 20, 9206),
    QVTL_U32("MAC got into serdes loopback", 24, 9207),
    QVTL_U32("Num MAC reset to bring linkup in loopback", 28, 9208),
    QVTL_U32("Num PCS reset to bring link up in loopback", 32, 9209),
};
QVTL_TABLE(qvtl_qvt_fw_mac_mod_stats, "qvt_fw_mac_mod_stats_t");

// Ids 9401 to 9405 follow the offsets. Five rows end at byte 20, and the next record in the full
// table starts 24 bytes after this one, leaving 4 bytes without a row.
const qvtl_stats_desc_t qvtl_qvt_fw_ct_mod_stats_desc[] = {
    QVTL_U32("RxA RDS underrun", 0, 9401),
    QVTL_U32("RAD BPC overflow", 4, 9402),
    QVTL_U32("RAD RLB BPC overflow", 8, 9403),
    QVTL_U32("BPC FCS_ERR", 12, 9404),
    QVTL_U32("TxA TSO header too long", 16, 9405),
};
QVTL_TABLE(qvtl_qvt_fw_ct_mod_stats, "qvt_fw_ct_mod_stats_t");

// Offsets add up over all levels: "LKSM Link failures" is port_stats 404 + fc_port 128 + fc_stats
// 0 + lksm_stats 48 + 32 = 612. Where a start exceeds the end before it, as with trunk_stats at
// 776 after lps_stats ends at 772, the bytes between have no row. Sums of the record sizes alone
// would therefore give wrong offsets.
const qvtl_stats_desc_t qvtl_qvt_fw_stats_desc[] = {
    QVTL_REC("ioc_stats", 0, qvtl_qvt_fw_ioc_stats),
    QVTL_REC("iocfc_stats", 24, qvtl_qvt_fw_iocfc_stats),
    QVTL_REC("io_stats", 44, qvtl_qvt_fw_io_stats),
    QVTL_REC("port_stats", 404, qvtl_qvt_fw_port_stats),
    QVTL_REC("fcxchg_stats", 760, qvtl_qvt_fw_fcxchg_stats),
    QVTL_REC("lps_stats", 768, qvtl_qvt_fw_lps_stats),
    QVTL_REC("trunk_stats", 776, qvtl_qvt_fw_trunk_stats),
    QVTL_REC("aport_stats", 808, qvtl_qvt_fw_aport_stats),
    QVTL_REC("macmod_stats", 856, qvtl_qvt_fw_mac_mod_stats),
    QVTL_REC("ctmod_stats", 896, qvtl_qvt_fw_ct_mod_stats),
    QVTL_REC("ethsndrcv_stats", 920, qvtl_qvt_fw_eth_sndrcv_stats),
    QVTL_REC("rds_stats", 928, qvtl_qvt_fw_rds_stats),
};
// Twelve records, no counter of its own. The last, rds_stats, ends at 928 + 4 = 932 bytes, and
// everything before it is reached through the tables above.
QVTL_TABLE(qvtl_qvt_fw_stats, "qvt_fw_stats_t");
// clang-format on
