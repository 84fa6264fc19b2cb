#pragma once
#include <cstdio>
#include <cstdlib>

// A desktop backend's process-wide state is set up by StartDesktop once and taken down by
// StopDesktop once, in that order. Each backend keeps its stage in its state and notes both
// calls here: a debug build ends at a second start, or at a stop without a start or after the
// stop, with one line that names the backend; a release build checks nothing.
enum class BackendStage { fresh, started, stopped };

// At the top of StartDesktop, whether or not the start then succeeds: a run starts once.
inline void noteStart(BackendStage& stage, const char* backend)
{
#ifndef NDEBUG
    if (stage != BackendStage::fresh) {
        std::fprintf(stderr, "%s: StartDesktop called a second time\n", backend);
        std::abort();
    }
#else
    static_cast<void>(backend);
#endif
    stage = BackendStage::started;
}

// At the top of StopDesktop.
inline void noteStop(BackendStage& stage, const char* backend)
{
#ifndef NDEBUG
    if (stage != BackendStage::started) {
        std::fprintf(stderr, "%s: StopDesktop called %s\n", backend,
                     stage == BackendStage::fresh ? "without StartDesktop" : "a second time");
        std::abort();
    }
#else
    static_cast<void>(backend);
#endif
    stage = BackendStage::stopped;
}
