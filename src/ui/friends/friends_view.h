#pragma once
class QWidget;

namespace torvane {
class Program;

// The Friends view: the message area at the top, the friends on the left and the
// selected friend's files on the right.
QWidget* createFriendsView(Program& program, QWidget* parent);
}  // namespace torvane
