// Which registrations an event reaches, in which form, and delivery while
// callbacks register and unregister.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qvtl_aen.h"

namespace {

std::vector<std::string> calls;  // "<tag>" of each callback, in order

std::string tag_of(void *user)
{
    return user ? static_cast<const char *>(user) : "";
}

void on_port(void *u, qvt_port_aen_event_t, qvt_port_aen_data_t *, qvt_timeval_t)
{
    calls.push_back(tag_of(u));
}
void on_lport(void *u, qvt_lport_aen_event_t, qvt_lport_aen_data_t *, qvt_timeval_t)
{
    calls.push_back(tag_of(u));
}
void on_itnim(void *u, qvt_itnim_aen_event_t, qvt_itnim_aen_data_t *, qvt_timeval_t)
{
    calls.push_back(tag_of(u));
}
void on_ioc(void *u, qvt_ioc_aen_event_t, qvt_ioc_aen_data_t *, qvt_timeval_t)
{
    calls.push_back(tag_of(u));
}
void on_adapter(void *u, qvt_adapter_aen_event_t, qvt_adapter_aen_data_t *, qvt_timeval_t)
{
    calls.push_back(tag_of(u));
}
void on_adapter_snia(void *u, wwn_t, uint32_t code)
{
    calls.push_back(tag_of(u) + ":" + std::to_string(code));
}

qvtl_t function(int instance, qvt_ioc_type_t type, wwn_t pwwn, uint8_t mac_last)
{
    qvtl_t h{};
    h.fd = -1;
    h.instance = instance;
    h.ioc_type = type;
    h.pwwn = pwwn;
    h.mac.mac[0] = 0x0a;
    h.mac.mac[5] = mac_last;
    return h;
}

char A[] = "A", B[] = "B", C[] = "C", D[] = "D";

class Delivery : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
};

// Port: the instance, then a nonzero equal WWN or an equal MAC; an FC
// registration (its MAC zero) also takes an event whose MAC is zero.
TEST_F(Delivery, PortMatching)
{
    qvtl_t fc = function(1, QVT_IOC_TYPE_FC, 0x1111, 0);
    qvtl_t eth = function(1, QVT_IOC_TYPE_LL, 0, 0x21);
    qvt_port_aen_data_t fc_data{}, eth_data{};
    fc_data.pwwn = 0x1111;
    eth_data.pwwn = 0x9999;  // not kept for an Ethernet function
    eth_data.mac = eth.mac;
    qvtl_port_aen_cbhandle_t *h1, *h2;
    ASSERT_EQ(qvtl_port_aen_register(&fc, on_port, A, &fc_data, &h1), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_port_aen_register(&eth, on_port, B, &eth_data, &h2), QVT_STATUS_OK);
    EXPECT_EQ(h2->data.pwwn, 0u);

    struct {
        uint16_t inst;
        wwn_t pwwn;
        uint8_t mac_last;
        std::vector<std::string> expect;
    } cases[] = {
        {1, 0x1111, 0x77, {"A"}}, {2, 0x1111, 0, {}},  // another instance
        {1, 0x9999, 0x21, {"B"}},                      // by MAC only
        {1, 0x2222, 0, {"A"}},                         // zero MAC equals the FC registration's
        {1, 0, 0x55, {}},
    };
    for (const auto &c : cases) {
        calls.clear();
        qvt_port_aen_data_t ev{};
        ev.pwwn = c.pwwn;
        if (c.mac_last) {
            ev.mac.mac[0] = 0x0a;
            ev.mac.mac[5] = c.mac_last;
        }
        EXPECT_EQ(qvtl_port_event(c.inst, &ev, QVT_PORT_AEN_ONLINE, {}), QVT_STATUS_OK);
        EXPECT_EQ(calls, c.expect) << "instance " << c.inst << " wwn " << c.pwwn;
    }
    EXPECT_EQ(qvtl_port_aen_unregister(h1), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_port_aen_unregister(h2), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_port_aen_unregister(h2), QVT_STATUS_FAILED);
}

// Logical port: new events go to registrations with lpwwn 0 only; nexus:
// rpwwn 0 takes every remote port of its logical port.
TEST_F(Delivery, LogicalPortAndNexusMatching)
{
    qvtl_t fc = function(3, QVT_IOC_TYPE_FCoE, 0x30, 0);
    qvt_lport_aen_data_t general{}, own{};
    own.lpwwn = 0x31;
    qvtl_lport_aen_cbhandle_t *l1, *l2;
    ASSERT_EQ(qvtl_lport_aen_register(&fc, on_lport, A, &general, &l1, 2), 0);
    ASSERT_EQ(qvtl_lport_aen_register(&fc, on_lport, B, &own, &l2, 2), 0);
    qvt_itnim_aen_data_t any_rport{}, one_rport{};
    any_rport.lpwwn = one_rport.lpwwn = 0x31;
    one_rport.rpwwn = 0x50;
    qvtl_itnim_aen_cbhandle_t *n1, *n2;
    ASSERT_EQ(qvtl_itnim_aen_register(&fc, on_itnim, C, &any_rport, &n1, 2), 0);
    ASSERT_EQ(qvtl_itnim_aen_register(&fc, on_itnim, D, &one_rport, &n2, 2), 0);

    qvt_lport_aen_data_t ev{};
    ev.lpwwn = 0x31;
    qvtl_lport_event(3, &ev, QVT_LPORT_AEN_NEW, {});
    EXPECT_EQ(calls, std::vector<std::string>{"A"});
    calls.clear();
    qvtl_lport_event(3, &ev, QVT_LPORT_AEN_ONLINE, {});
    EXPECT_EQ(calls, std::vector<std::string>{"B"});
    calls.clear();
    ev.lpwwn = 0;  // the general registration takes other events only for lpwwn 0
    qvtl_lport_event(3, &ev, QVT_LPORT_AEN_OFFLINE, {});
    EXPECT_EQ(calls, std::vector<std::string>{"A"});

    calls.clear();
    qvt_itnim_aen_data_t nev{};
    nev.lpwwn = 0x31;
    nev.rpwwn = 0x51;
    qvtl_itnim_event(3, &nev, QVT_ITNIM_AEN_ONLINE, {});
    nev.rpwwn = 0x50;
    qvtl_itnim_event(3, &nev, QVT_ITNIM_AEN_ONLINE, {});
    EXPECT_EQ(calls, (std::vector<std::string>{"C", "D", "C"}));

    qvtl_lport_aen_unregister(l1);
    qvtl_lport_aen_unregister(l2);
    qvtl_itnim_aen_unregister(n1);
    qvtl_itnim_aen_unregister(n2);
}

// Both drivers number their functions from 0: an IOC event reaches only the
// function of its own driver.
TEST_F(Delivery, IocEventsKeepToTheirDriver)
{
    qvtl_t fc = function(0, QVT_IOC_TYPE_FC, 0x10, 0);
    qvtl_t eth = function(0, QVT_IOC_TYPE_LL, 0, 0x20);
    qvtl_ioc_aen_cbhandle_t *h1, *h2;
    ASSERT_EQ(qvtl_ioc_aen_register(&fc, on_ioc, A, &h1), 0);
    ASSERT_EQ(qvtl_ioc_aen_register(&eth, on_ioc, B, &h2), 0);
    qvt_ioc_aen_data_t ev{};
    ev.ioc_type = QVT_IOC_TYPE_LL;
    qvtl_ioc_event(0, &ev, QVT_IOC_AEN_ENABLE, {});
    ev.ioc_type = QVT_IOC_TYPE_FC;
    qvtl_ioc_event(0, &ev, QVT_IOC_AEN_ENABLE, {});
    EXPECT_EQ(calls, (std::vector<std::string>{"B", "A"}));
    qvtl_ioc_aen_unregister(h1);
    qvtl_ioc_aen_unregister(h2);
}

// Adapter: add events reach the registrations without adapter and those of
// the serial (a 12-character serial compared whole); remove only the latter.
// The SNIA form gets the event's code.
TEST_F(Delivery, AdapterMatchingAndSniaForm)
{
    qvtl_adapter_t ad{};
    memcpy(ad.serial_num, "QVS012345678", 12);  // fills the field
    qvtl_adapter_aen_cbhandle_t *any, *own, *snia;
    ASSERT_EQ(qvtl_adapter_aen_register(nullptr, on_adapter, A, &any, 2), 0);
    ASSERT_EQ(qvtl_adapter_aen_register(&ad, on_adapter, B, &own, 2), 0);
    ASSERT_EQ(qvtl_adapter_aen_register(nullptr,
                                        reinterpret_cast<qvtl_adapter_aen_cbfn_t>(
                                            reinterpret_cast<void (*)(void)>(on_adapter_snia)),
                                        C, &snia, QVTL_AEN_FLAG_SNIA),
              0);
    qvt_adapter_aen_data_t ev{};
    memcpy(ev.serial_num, "QVS012345678", 12);
    qvtl_adapter_event(&ev, QVT_ADAPTER_AEN_ADD, {});
    EXPECT_EQ(calls, (std::vector<std::string>{"C:257", "B", "A"}));
    calls.clear();
    qvtl_adapter_event(&ev, QVT_ADAPTER_AEN_REMOVE, {});
    EXPECT_EQ(calls, std::vector<std::string>{"B"});
    for (auto *h : {any, own, snia})
        EXPECT_EQ(qvtl_adapter_aen_unregister(h), QVT_STATUS_OK);
}

TEST(SniaCodes, Table)
{
    struct {
        qvt_aen_category_t cat;
        uint32_t event;
        uint32_t code;
    } cases[] = {
        {QVT_AEN_CAT_ADAPTER, 1, 0x101}, {QVT_AEN_CAT_ADAPTER, 2, 0x102},
        {QVT_AEN_CAT_LPORT, 3, 0x202},   {QVT_AEN_CAT_LPORT, 4, 0x201},
        {QVT_AEN_CAT_LPORT, 1, 0},       {QVT_AEN_CAT_ITNIM, 1, 0x402},
        {QVT_AEN_CAT_ITNIM, 2, 0x401},   {QVT_AEN_CAT_ITNIM, 3, 0x403},
        {QVT_AEN_CAT_PORT, 1, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qvtl_snia_event_convert(c.cat, c.event), c.code) << c.cat << "/" << c.event;
}

// Callbacks that unregister themselves or register a matching record during
// a delivery: each registration is called once per event, a new one only
// from the next event on.
qvtl_t churn_fn = function(5, QVT_IOC_TYPE_FC, 0x55, 0);
qvtl_port_aen_cbhandle_t *self_removing = nullptr;
qvtl_port_aen_cbhandle_t *added = nullptr;

void remove_self(void *u, qvt_port_aen_event_t, qvt_port_aen_data_t *, qvt_timeval_t)
{
    calls.push_back(tag_of(u));
    qvtl_port_aen_unregister(self_removing);
}
void add_another(void *u, qvt_port_aen_event_t, qvt_port_aen_data_t *, qvt_timeval_t)
{
    calls.push_back(tag_of(u));
    if (!added) {
        qvt_port_aen_data_t d{};
        d.pwwn = 0x55;
        qvtl_port_aen_register(&churn_fn, on_port, D, &d, &added);
    }
}

TEST_F(Delivery, RegisterAndUnregisterDuringDelivery)
{
    qvt_port_aen_data_t d{};
    d.pwwn = 0x55;
    qvtl_port_aen_cbhandle_t *plain, *adder;
    ASSERT_EQ(qvtl_port_aen_register(&churn_fn, on_port, A, &d, &plain), 0);
    ASSERT_EQ(qvtl_port_aen_register(&churn_fn, remove_self, B, &d, &self_removing), 0);
    ASSERT_EQ(qvtl_port_aen_register(&churn_fn, add_another, C, &d, &adder), 0);
    qvtl_port_event(5, &d, QVT_PORT_AEN_ONLINE, {});
    EXPECT_EQ(calls, (std::vector<std::string>{"C", "B", "A"}));
    calls.clear();
    qvtl_port_event(5, &d, QVT_PORT_AEN_ONLINE, {});
    EXPECT_EQ(calls, (std::vector<std::string>{"D", "C", "A"}));
    for (auto *h : {plain, adder, added})
        EXPECT_EQ(qvtl_port_aen_unregister(h), QVT_STATUS_OK);
}

// Entries of the classes that are not delivered reach no callback.
TEST_F(Delivery, UndeliveredClassesAreDropped)
{
    qvtl_t any = function(0, QVT_IOC_TYPE_FC, 0, 0);
    qvtl_ioc_aen_cbhandle_t *h;
    ASSERT_EQ(qvtl_ioc_aen_register(&any, on_ioc, A, &h), 0);
    qvt_aen_entry_t entries[5]{};
    const uint32_t cats[] = {6, 7, 11, 12, QVT_AEN_CAT_IOC};
    for (int i = 0; i < 5; i++) {
        entries[i].aen_category = cats[i];
        entries[i].aen_type = 1;
        entries[i].aen_data.ioc.ioc_type = QVT_IOC_TYPE_FC;
    }
    qvtl_aen_handling((int)sizeof entries, entries);
    EXPECT_EQ(calls, std::vector<std::string>{"A"});
    qvtl_ioc_aen_unregister(h);
}

}  // namespace
