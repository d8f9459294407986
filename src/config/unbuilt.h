// For the folders' unbuilt.cpp: a display that does not exist yet answers as an unknown class does.
#pragma once

#include "config/query.h"

Result TNQ_RefuseUnbuiltDisplay(const QOB_ATOM_S& atom, TNQ_LOCAL_S& ctx);

#define TNQ_UNBUILT_DISPLAY(name)                                                              \
    Result name(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S&, TNQ_LOCAL_S& ctx) { \
        return TNQ_RefuseUnbuiltDisplay(atom, ctx);                                            \
    }
