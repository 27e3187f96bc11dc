#pragma once

#include <QLabel>

#include <cstddef>

// The three-picture animation of the start-up window and the About box: shows `frames[frame]`
// alone and gives the frame that comes next, round.
template <size_t N> int ShowAnimationFrame(QLabel *const (&frames)[N], int frame)
{
    for (QLabel *picture : frames)
        picture->hide();
    frames[frame]->show();
    return (frame + 1) % int(N);
}
