#pragma once
// The receive pipeline: processes the host text waiting in receivebuffer.
void terminalreceive();
