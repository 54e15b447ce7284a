#pragma once

// A store with its schema and a pinned clock, for tests of the pet's state and effects.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "db/profile_store.hpp"
#include "db/schema.hpp"
#include "records/clock.hpp"
#include "store_fixture.hpp"

namespace kivoro::test {

inline std::string iso(TimePoint at) {
    return format_iso(at);
}

// A fresh store whose pet was born at `born`; the clock stays pinned until the end of scope.
class PetStore {
    // Declared first so the database closes before its folder goes.
    TempDir dir_;
    ScopedClock clock_;
    TimePoint now_;

  public:
    explicit PetStore(TimePoint born) : clock_(born), now_(born) {
        db = open_test_db(dir_);
        auto created = init_schema(db);
        if (!created.ok()) ADD_FAILURE() << "init_schema: " << created.error().display();
    }

    TimePoint now() const { return now_; }
    void at(TimePoint t) {
        now_ = t;
        clock_.set(t);
    }
    void advance(std::chrono::seconds s) { at(now_ + s); }

    BexoProfile profile() {
        auto loaded = load_profile(db);
        if (!loaded.ok()) {
            ADD_FAILURE() << "load_profile: " << loaded.error().display();
            return {};
        }
        return std::move(loaded).value();
    }

    void store(const BexoProfile& p) {
        auto stored = persist_profile(db, p);
        if (!stored.ok()) ADD_FAILURE() << "persist_profile: " << stored.error().display();
    }

    // Loads, changes and stores the profile row.
    void edit(const std::function<void(BexoProfile&)>& change) {
        BexoProfile p = profile();
        change(p);
        store(p);
    }

    // An idle pet last seen at `t`, with every decay mark and the session start at `t`.
    void quiet_since(TimePoint t, std::uint32_t hunger, std::uint32_t energy) {
        edit([&](BexoProfile& p) {
            const std::string stamp = iso(t);
            p.last_seen_at = p.last_hunger_at = p.last_energy_at = p.last_level_decay_at = stamp;
            p.active_session_started_at = stamp;
            p.activity_state = "idle";
            p.activity_until.clear();
            p.hunger = hunger;
            p.energy = energy;
        });
    }

    // Makes every update of the profile row fail, to see database errors come back.
    void block_profile_updates() {
        exec_ok(db,
                "CREATE TRIGGER block_profile BEFORE UPDATE ON bexo_profile BEGIN "
                "SELECT RAISE(ABORT, 'profile is read-only'); END");
    }

    Database db;
};

// Sets TZ for the scope and restores the earlier value.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (old_) {
            ::setenv("TZ", old_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    std::optional<std::string> old_;
};

}  // namespace kivoro::test
