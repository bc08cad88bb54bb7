#pragma once

class QImage;
class QPainter;
class QRect;

// Paints `image` into `target` (logical coordinates) at the painter's opacity, as QPainter::drawImage
// would. When the image is already of the target's size at the device's pixel ratio (a picture made
// ahead for the place it is shown in) and the painter only translates, it is painted as a texture fill:
// the raster painter divides a fill of that kind among its threads, whereas drawImage copies or blends
// every pixel on the calling thread. Anything else (a scaled image, a transformed painter) is drawn with
// drawImage.
void paintImage(QPainter &painter, const QRect &target, const QImage &image);
