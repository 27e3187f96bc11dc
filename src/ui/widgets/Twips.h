#pragma once

#include <QRect>

// Window geometry is given in twips: 15 to a device-independent pixel.
namespace Twips
{

constexpr int px(int twips)
{
    return (twips + 7) / 15;
}

constexpr QRect place(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

} // namespace Twips
