#pragma once

#include <QIcon>

class QPainter;
class QRectF;

/// The program's emblem (a green leaf in a disc), drawn at any size.
QIcon programIcon();
/// Paints the emblem into the square.
void paintProgramEmblem(QPainter& painter, const QRectF& square);
