#ifndef QVTL_SELF_PIN_H
#define QVTL_SELF_PIN_H

// Keeps the shared library that carries this code loaded while a thread of
// it runs: a client's dlclose then leaves the library mapped, with the
// thread's code and data, until the pin is released.

// Takes one more reference on the library that holds this code. The pin to
// hand to qvtl_self_unpin; null when none was taken (the code is not in a
// library loaded at run time, or the reference failed): nothing to release.
void *qvtl_self_pin(void);

// Releases a pin of qvtl_self_pin (null: nothing). Never from a destructor
// or exit handler of the library itself: the release may unload it.
void qvtl_self_unpin(void *pin);

#endif
