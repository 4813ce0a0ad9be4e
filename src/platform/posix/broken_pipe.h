#pragma once

namespace velm {

// A failed write of plain output must not stop the run: a SIGPIPE that
// reaches velm (the reader of its output went away, as in `velm main | head`)
// is caught and does nothing, so the write fails and is dropped, as a write
// to a full disk is. A caught signal has its default action again in a
// program velm starts, so the commands get SIGPIPE as velm was given it; a
// velm started with SIGPIPE ignored leaves it ignored.
void SurviveBrokenPipes();

}  // namespace velm
