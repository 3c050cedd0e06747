#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One topic of the help window: the button that draws it and the lines it draws below the buttons,
// an empty text standing for an empty line.
struct HelpTopic
{
    QString buttonName;
    QString caption;
    QStringList lines;
};

// The five topics, in the order of their buttons.
const QList<HelpTopic> &helpTopics();
