#pragma once
// The host command channel: runs the command (ESC "H" EOT letter args EOT) at the start
// of worktext, answering through senddata; may shorten or empty worktext.
void QPTEvaluations();
