// The stop of the loader thread's job (CResourceManager::StartLoaderThread):
// a screen that goes while its job runs (the program ends during the
// start-up load) asks it, so that the job ends at its next file instead of
// loading on while the program waits for it.
#pragma once

// Until the next job starts, every load on the loader thread fails at once
// ("The load was stopped before ..."), whatever the job loads; loads of other
// threads go on.
void StopLoaderJob();
