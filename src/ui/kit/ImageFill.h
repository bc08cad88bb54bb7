#pragma once

class QImage;
class QPainter;
class QRect;

// Paints `image` into `target` (logical coordinates) at the painter's opacity, with drawImage, on the
// calling thread. A picture already of the target's size at the device's pixel ratio (one made ahead for
// the place it is shown in) is then copied or blended row by row. Painted as a texture fill instead, the
// raster painter would hand it to Qt's global pool in pieces and wait for the last of them: on a busy
// machine the wake-ups of the pool's threads and that wait held a whole-window cross-fade longer than
// the copy itself (which takes a millisecond or two for a full screen).
void paintImage(QPainter &painter, const QRect &target, const QImage &image);
