// TestScreenManager.h - a screen manager for tests whose update() builds the
// screens it was given, plus a screen record with a settable profile path and
// an EDID record that counts its destruction.
//
// The manager owns the records it appends, exactly like a platform back end;
// each update() destroys the previous records and builds fresh ones.
#ifndef KA_TEST_SCREEN_MANAGER_H
#define KA_TEST_SCREEN_MANAGER_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KaEdid.h"
#include "KaScreen.h"
#include "KaScreenManager.h"

namespace katest {

// An EDID record that adds one to *destroyed when it is destroyed.
class CountingEdid : public KaEdid {
public:
    explicit CountingEdid(int* destroyed) : KaEdid(std::vector<uint8_t>()), m_destroyed(destroyed)
    {
    }
    ~CountingEdid() override
    {
        if (m_destroyed != nullptr) {
            ++*m_destroyed;
        }
    }

private:
    int* m_destroyed;
};

// What one screen of the test world looks like.
struct ScreenSpec {
    KaRect bounds = {0, 0, 1920, 1080};
    bool hasEdid = true;
    std::string serial;
    std::string product;
    std::string profile; // empty: no profile
    bool primary = false;
    bool mirroring = false;
    uint32_t colorDepth = 24;
    double refreshRate = 60.0;
    KaScale scale = {1.0, 1.0};
    KaRotation rotation = 0;
};

inline ScreenSpec monitorAt(KaRect bounds, std::string serial, std::string product)
{
    ScreenSpec wanted;
    wanted.bounds = bounds;
    wanted.serial = std::move(serial);
    wanted.product = std::move(product);
    return wanted;
}

inline ScreenSpec bareScreenAt(KaRect bounds)
{
    ScreenSpec wanted;
    wanted.bounds = bounds;
    wanted.hasEdid = false;
    return wanted;
}

// A screen record whose profile path is fixed at construction.
class TestScreen : public KaScreen {
public:
    TestScreen(const ScreenSpec& wanted, KaEdid* edid)
        : KaScreen(wanted.bounds, wanted.colorDepth, wanted.refreshRate, wanted.scale,
                   wanted.rotation, edid),
          m_profile(wanted.profile)
    {
    }
    bool supportsProfile() const override { return true; }
    std::string getProfile() const override { return m_profile; }

private:
    std::string m_profile;
};

inline KaScreen* makeScreen(const ScreenSpec& wanted)
{
    std::unique_ptr<KaEdid> edid;
    if (wanted.hasEdid) {
        edid.reset(new KaEdid(std::vector<uint8_t>()));
        edid->m_serial = wanted.serial;
        edid->m_product = wanted.product;
    }
    // The constructor takes ownership of the record, on failure too.
    KaScreen* screen = new TestScreen(wanted, edid.release());
    screen->setPrimary(wanted.primary);
    screen->setMirroring(wanted.mirroring);
    return screen;
}

class TestScreenManager : public KaScreenManager {
public:
    explicit TestScreenManager(std::vector<ScreenSpec> specs = {}) : m_specs(std::move(specs)) {}

    void update() override
    {
        release();
        for (const ScreenSpec& wanted : m_specs) {
            append(makeScreen(wanted));
        }
        ++updates;
    }

    // Appends a record built by the test; the manager takes ownership.
    void add(KaScreen* screen) { append(screen); }

    int updates = 0;

private:
    std::vector<ScreenSpec> m_specs;
};

} // namespace katest

#endif // KA_TEST_SCREEN_MANAGER_H
