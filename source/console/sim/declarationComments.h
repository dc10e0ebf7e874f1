// Comments carried from one script file of object declarations into another
// that declares the same objects (see declarationComments.cpp).
//
// Contract: intoFile is rewritten (whole, or not at all) with the comment
// lines of fromFile before the declarations, fields and closing braces they
// stood before there, and fromFile's end-of-line comments after their
// fields; comments whose declaration or field intoFile lacks are dropped,
// and a comment already there is not doubled. False, with an error line,
// when either file cannot be read (or its declarations scanned) or intoFile
// cannot be written. Main thread only.
#pragma once

bool carryScriptComments(const char* fromFile, const char* intoFile);
