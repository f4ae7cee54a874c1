// The bootstrap wrapper: prototype freeze (when configured), pattern, pattern
// dispatch, core and event delivery, in this order.
(function () {
  __RAW_freeze_prototype__
  __RAW_pattern__
  __RAW_pattern_dispatch__
  __RAW_core__
  __RAW_event_delivery__
})();
