#pragma once

#include <QIcon>

/// The program's emblem (a green leaf in a disc), drawn at any size.
QIcon programIcon();
