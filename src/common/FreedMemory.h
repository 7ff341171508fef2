// Giving freed heap back to the system. glibc keeps freed blocks that lie between live ones; what a
// closed window or a hidden page let go would otherwise stay in the process for good.
#pragma once

// Once the event loop has finished the work under way (the switch, the close), returns every whole
// free page of the heap to the system (malloc_trim). Calls before it has run are merged into one.
void ReturnFreedMemorySoon();
