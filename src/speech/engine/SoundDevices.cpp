#include "engine/SoundDevices.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>

#include <chrono>

namespace
{

struct SinkCount {
    int sinks = 0;
    bool done = false;
};

void countSink(pa_context *, const pa_sink_info *info, int eol, void *userdata)
{
    auto *count = static_cast<SinkCount *>(userdata);
    if (eol != 0)
        count->done = true;
    else if (info)
        ++count->sinks;
}

} // namespace

bool SoundCardPresentWithin(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    pa_mainloop *loop = pa_mainloop_new();
    if (!loop)
        return false;
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop), "Parlora");
    bool present = false;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        SinkCount count;
        pa_operation *listing = nullptr;
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
                break;
            if (state == PA_CONTEXT_READY && !listing)
                listing = pa_context_get_sink_info_list(context, &countSink, &count);
            if (count.done) {
                present = count.sinks > 0;
                break;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                present = true;
                break;
            }
            if (pa_mainloop_prepare(loop, int(left.count())) < 0 || pa_mainloop_poll(loop) < 0 ||
                pa_mainloop_dispatch(loop) < 0)
                break;
        }
        if (listing) {
            if (pa_operation_get_state(listing) == PA_OPERATION_RUNNING)
                pa_operation_cancel(listing);
            pa_operation_unref(listing);
        }
        pa_context_disconnect(context);
    }
    if (context)
        pa_context_unref(context);
    pa_mainloop_free(loop);
    return present;
}
