// Whether a file may be handed to the synthesizer as its soundfont, found in
// a moment from the file's chunks, where the synthesizer itself takes tens of
// milliseconds to read it: the songs know at start-up whether they will have
// instruments, and the synthesizer reads the file while the title is shown.
#pragma once

namespace plat {

// Why the soundfont at `path` cannot be handed to the synthesizer, or null
// when it may be. Only a regular file is opened (the synthesizer's own open
// would wait for ever on a named pipe); one cut short is refused as such, and
// a SoundFont 2 file whose chunks the synthesizer would refuse (its length,
// its INFO, sdta and pdta lists and their chunks) as one it cannot read.
const char* SoundfontProblem(const char* path);

}  // namespace plat
