#pragma once

#include "foundation/program_title.h"

#include <QMainWindow>

class QMdiArea;
class TDM_CS;

/// The main window: the frame that holds every other window.
class Tform1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit Tform1(TDM_CS& dataModule, QWidget* parent = nullptr);

    /// The login part of the window's creation; false when it was cancelled
    /// (the program then ends).
    bool runLogin();

    Edition edition() const { return m_edition; }
    QMdiArea* workArea() const { return m_workArea; }

private:
    TDM_CS& m_dm;
    Edition m_edition;
    QMdiArea* m_workArea;
};
