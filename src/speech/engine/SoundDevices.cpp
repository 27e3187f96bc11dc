/*
 * Lists the sound server's outputs by running a private PulseAudio main loop on the calling thread
 * until the server-info and sink-list callbacks have both finished, the context fails or ends, or
 * the deadline passes. The callbacks fill a Listing on the caller's stack through their userdata
 * pointer. After the loop, each sink's description is copied into the result, and the default sink
 * is picked out by matching its name. SoundCardPresent builds on this and counts a server that
 * timed out as present.
 */
#include "engine/SoundDevices.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>

#include <chrono>

namespace
{

// The state the callbacks and the loop share. It lives only as long as ListSoundOutputs, so no
// operation may still call into it after that returns.
struct Listing {
    SoundOutputs result;
    QByteArray defaultSink;
    bool serverDone = false;
    bool sinksDone = false;
    std::vector<std::pair<QByteArray, QString>> sinks; // name, description
};

void onServer(pa_context *, const pa_server_info *info, void *userdata)
{
    auto *listing = static_cast<Listing *>(userdata);
    if (info && info->default_sink_name)
        listing->defaultSink = info->default_sink_name;
    listing->serverDone = true;
}

// A nonzero eol ends the list, whether it finished or failed, so sinksDone is set either way and
// the loop can stop.
void onSink(pa_context *, const pa_sink_info *info, int eol, void *userdata)
{
    auto *listing = static_cast<Listing *>(userdata);
    if (eol != 0)
        listing->sinksDone = true;
    else if (info)
        listing->sinks.emplace_back(
            QByteArray(info->name ? info->name : ""),
            QString::fromUtf8(info->description ? info->description : info->name));
}

// Cancels a request still running so that its callback cannot fire later into the Listing, then
// nulls the pointer so that a second call does nothing.
void release(pa_operation *&operation)
{
    if (!operation)
        return;
    if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    operation = nullptr;
}

} // namespace

SoundOutputs ListSoundOutputs(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    Listing listing;
    pa_mainloop *loop = pa_mainloop_new();
    if (!loop)
        return {};
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop), "Parlora");
    // With no autospawn, a missing server makes the connect or the context fail at once, leaving
    // both answered and timedOut false.
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        pa_operation *server = nullptr;
        pa_operation *sinks = nullptr;
        bool asked = false;
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
                break;
            if (state == PA_CONTEXT_READY && !asked) {
                // Each question once: both operations are released below, whatever came.
                asked = true;
                server = pa_context_get_server_info(context, &onServer, &listing);
                sinks = pa_context_get_sink_info_list(context, &onSink, &listing);
                // If either request could not be started, the loop gives up; release below still
                // drops whichever one was created.
                if (!server || !sinks)
                    break;
            }
            if (listing.serverDone && listing.sinksDone) {
                listing.result.answered = true;
                break;
            }
            // The time left becomes the poll timeout in microseconds: for example, with 2000 ms
            // and nothing elapsed, prepare gets 2,000,000.
            const auto left =
                std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                listing.result.timedOut = true;
                break;
            }
            if (pa_mainloop_prepare(loop, int(left.count())) < 0 || pa_mainloop_poll(loop) < 0 ||
                pa_mainloop_dispatch(loop) < 0)
                break;
        }
        release(server);
        release(sinks);
        pa_context_disconnect(context);
    }
    if (context)
        pa_context_unref(context);
    pa_mainloop_free(loop);
    // If the server's default sink is not among those listed, defaultOutput stays empty.
    for (const auto &[name, description] : listing.sinks) {
        listing.result.outputs << description;
        if (name == listing.defaultSink)
            listing.result.defaultOutput = description;
    }
    return listing.result;
}

bool SoundCardPresent()
{
    // A server that is absent gives answered and timedOut both false, and so false here.
    const SoundOutputs outputs = ListSoundOutputs(2000);
    // No server at all fails at once; one that does not answer may yet come.
    return outputs.answered ? !outputs.outputs.isEmpty() : outputs.timedOut;
}
