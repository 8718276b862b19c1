#pragma once
// The program's icon, drawn by the program itself: the four-dimensional hypercube with white
// vertex dots and black edges on a transparent ground, 32 x 32 pixels.

#include <QImage>

QImage DrawZarelIcon();
