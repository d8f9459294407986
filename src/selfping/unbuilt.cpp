// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "selfping/socket.h"

// socket.h: as without a socket channel.
Result TNQ_FillSocketCommInfo(QOB_RESPONSE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
