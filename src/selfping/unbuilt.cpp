// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "config/unbuilt.h"

#include "selfping/self_ping.h"
#include "selfping/socket.h"

TNQ_UNBUILT_DISPLAY(TNQ_ShowSelfPingInfo)
TNQ_UNBUILT_DISPLAY(TNQ_ShowTnqSockInfo)
TNQ_UNBUILT_DISPLAY(TNQ_ShowTnqSockStat)
