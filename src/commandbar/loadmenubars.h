#pragma once
// Loading FKEYBAR's layout and action list (from the host's menu designer file, else
// the files in the program's folder).
void LoadMenuBars();
