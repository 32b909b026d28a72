// MainWindow: the program's one window. It creates the seventeen controls with their
// texts, places itself, moves the keyboard focus between the controls, and on a click
// of 按钮1 moves the four input texts through the calculation into the output boxes.
#pragma once

#include <QPoint>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include "window_controls.h"

#include <array>
#include <string_view>
#include <vector>

class QKeyEvent;

namespace corvane {

class EditBox;

class MainWindow : public QWidget {
    Q_OBJECT

public:
    // The outer size, frame and title bar included.
    static constexpr QSize kOuterSize{407, 314};
    // The part of the client area that the controls occupy, from its top left corner.
    static constexpr QSize kControlsArea{392, 272};

    // How much the constructor builds: the whole window, or only the window itself (its
    // flags, title, icon, size and place) for a start that shows it first and adds the
    // controls while the window manager frames it (addControls, before any paint).
    enum class Build { complete, withoutControls };

    explicit MainWindow(QWidget* parent = nullptr, Build build = Build::complete);

    // The interface font, the seventeen controls, the keyboard hook and the focus on 按钮1.
    // Once only, after a construction without them.
    void addControls();

    // The top left corner of the frame that centres the outer size on the whole primary
    // screen (halves cut toward zero).
    static QPoint centredFramePosition();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void handleStartClick();
    bool handleWindowKey(const QKeyEvent& key);
    void moveFocus(bool forward);
    QWidget* control(std::string_view name) const;
    EditBox& box(std::string_view name) const;
    void nameBoxesByCaptions();
    void hookKeysInTabOrder();
    std::array<QWidget*, 9> tabCandidates() const;
    std::vector<QWidget*> tabOrder() const;
    void fitOuterSize();
    void restoreOuterSize();
    void placeFrameAt(QPoint framePosition);

    // The client area that gives the outer size with the window manager's frame, once
    // the frame is known, and where the frame stood at that size the last time.
    QSize m_clientSize;
    QPoint m_framePosition;
    // Runs restoreOuterSize once the window manager has stopped resizing the window.
    QTimer m_sizeRefused;
    // The window system keeps the frame fixed itself (see hasNativeFixedFrame).
    bool m_frameFixedNatively = false;

    // The controls, in the order of kWindowControls; null until addControls.
    std::array<QWidget*, kWindowControls.size()> m_controls{};
};

}  // namespace corvane
