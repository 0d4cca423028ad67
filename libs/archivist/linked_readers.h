// The native build has no libraries to load: this loader hands the binding the readers linked
// into the test program (SIGSTORE's and EXCHANGER's portable cores) under their file names.
#pragma once

namespace archivist_test {

// Binds the linked readers (SIGSTORE.dll and, with edf, EXCHANGER.dll) in place of loading.
void BindLinkedReaders(bool edf = true);
// Unbinds them and restores the platform's loader.
void UnbindLinkedReaders();

}  // namespace archivist_test
