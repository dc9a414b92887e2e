#pragma once
// Opening the file linked to a text flag from a click in the plain view. The
// name comes from a data file, perhaps someone else's: only documents are
// opened (by the desktop's opener, relative names from the data file's
// folder); programs, scripts, desktop entries, addresses and bare names of
// sibling programs are refused as a failed opening.

// Whether name is a file of a document type this program opens from a link.
bool IsDocumentLink(const char* name);
// Asks "'name'" (Yes/No) and on Yes opens the document, which must be a bare
// file name (no folder part) in the data file's folder; a refused or failed
// opening shows "Failed". Nothing for an empty name.
void OfferTextFlagLink(const char* name);
