#pragma once
// Records and names that come from outside (saved states, preset files, the gmem file behind
// the user bank) made sound where they are read: a value that is not a number would never
// compare equal to itself, so a preset holding one would be taken for a new preset at every
// load. A record or name this instance stored comes through unchanged.

namespace linear_vxr {

// A record of 32 values: the used marker becomes 1 (above 0) or 0 (anything else, NaN too);
// each slider value is brought into its slider's range (not a number: the default).
void makeRecordSound(double* record);

// A name of 64 character codes: each a whole code 1 .. 255 up to the first code that is not
// one, which ends the name; everything after it, and the 64th value, becomes 0.
void makeNameSound(double* name);

}  // namespace linear_vxr
