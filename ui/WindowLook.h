#pragma once

#include <QColor>
#include <QFont>

// Colours and fonts of the main window's design.
namespace WindowLook {

inline const QColor Background(240, 240, 240);
inline const QColor Grey(128, 128, 128);
inline const QColor White(255, 255, 255);
inline const QColor Highlight(255, 255, 192);
// Behind a value beyond a yellow or a red limit: strong enough to see at a glance, light
// enough for black text.
inline const QColor AlarmYellow(255, 214, 64);
inline const QColor AlarmRed(255, 128, 112);
inline const QColor Blue(0, 0, 255);
// An event's mark on a time axis: apart from every field's colour and the alarms'.
inline const QColor EventMark(64, 64, 160);
// Eclipses behind a chart's data: a muted slate, apart from the alarms' yellow and red.
inline const QColor EclipseShade(90, 100, 130, 70);

QFont SansFont(qreal pointSize, bool bold = false);
QFont MonospaceFont(qreal pointSize);

} // namespace WindowLook
