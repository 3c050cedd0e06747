#pragma once

#include <QIODevice>
#include <QStringList>

// Runs one command line of quorvane-cli (without the program's own name) and returns its exit
// status; output goes to out, messages to err.
int runQuorvaneCli(const QStringList &arguments, QIODevice &out, QIODevice &err);
