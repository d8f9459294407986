// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "config/unbuilt.h"

#include "config/views.h"

Result TNQ_RefuseUnbuiltDisplay(const QOB_ATOM_S& atom, TNQ_LOCAL_S& ctx) {
    uint32_t classId = 0;
    QOB_GetClassId(atom, classId);
    return TNQ_RefuseDisplayClass(classId, ctx);
}
