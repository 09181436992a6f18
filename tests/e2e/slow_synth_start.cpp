// Preloaded into the Data/ generator by a test: FluidSynth fills its shared
// tables (default modulators, dither) on the first new_fluid_synth of the
// process, and marks them filled before it starts. This holds that first
// filling until another thread has made its own synth, or for a few seconds
// if none does, so a synth made beside it sees the tables half filled every
// time instead of on a rare unlucky run.
#include <dlfcn.h>
#include <fluidsynth.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {

thread_local bool creatingSynth = false;
std::atomic<bool> held{false};
std::mutex mutex;
std::condition_variable synthMade;
int synthsMade = 0;

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

fluid_synth_t* new_fluid_synth(fluid_settings_t* settings) {
    using Real = fluid_synth_t* (*)(fluid_settings_t*);
    static const Real realNew = real<Real>("new_fluid_synth");
    creatingSynth = true;
    fluid_synth_t* synth = realNew(settings);
    creatingSynth = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++synthsMade;
    }
    synthMade.notify_all();
    return synth;
}

// The library's one-time set-up sets its default modulators with this; no
// other call comes from inside new_fluid_synth before it.
void fluid_mod_set_amount(fluid_mod_t* mod, double amount) {
    using Real = void (*)(fluid_mod_t*, double);
    static const Real realSet = real<Real>("fluid_mod_set_amount");
    if (creatingSynth && !held.exchange(true)) {
        std::fprintf(stderr, "slow_synth_start: holding the first synth's set-up\n");
        std::unique_lock<std::mutex> lock(mutex);
        synthMade.wait_for(lock, std::chrono::seconds(5), [] { return synthsMade > 0; });
    }
    realSet(mod, amount);
}

}  // extern "C"
